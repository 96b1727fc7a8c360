// The main window over a real settings file: the beep toggle, the interval's clamp, what a
// showing loads, the background, closing and saving, and the options window it opens.
#include "ReadOnlyFolder.h"
#include "UMain.h"
#include "WindowsFixture.h"
#include "uAboutBox.h"
#include "uOptionsScreen.h"
#include "uRegularFile.h"
#include "uSettingsFile.h"
#include "uVarduleApp.h"
#include "uWindowPlacement.h"

#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Looks the fields up one by one in the order of names, so the result can be compared with an
// hours, minutes, seconds list.
QList<int> SpinValues(const TMain& main, const QStringList& names)
{
    QList<int> values;
    for (const QString& name : names)
        values << Control<QSpinBox>(main, name)->value();
    return values;
}

// A file that cannot be opened gives an empty array, the same as an empty file, so a comparison of
// before and after also notices a file that vanished.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The order is hours, minutes, seconds, and the expected lists below rely on it: 3725 seconds
// reads as {1, 2, 5}.
const QStringList TotalSpins{u"SpinChour"_s, u"SpinCmin"_s, u"SpinCsec"_s};
const QStringList IntervalSpins{u"SpinBhour"_s, u"SpinBmin"_s, u"SpinBsec"_s};

} // namespace

// Qt Test runs a slot once per row of the _data slot of the same name. A test sets up its stored
// settings first and its TMain after them, so the window is destroyed before the settings it works
// on. What the window did is then read in two places: the global Config for the values in memory,
// and the key file for what was really saved.
class TestMain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void beepToggle_data();
    void beepToggle();
    void intervalIsCutToTheTotal_data();
    void intervalIsCutToTheTotal();
    void loweringTheTotalLeavesTheInterval();
    void totalOfNothingIsTheShortestRun_data();
    void totalOfNothingIsTheShortestRun();
    void settingsNotKeptAreSaidOnceAndCloseQuietly();
    void showingLoadsTheStoredSettings();
    void backgroundBands();
    void closingSavesPlaceAndSettings_data();
    void closingSavesPlaceAndSettings();
    void failedSaveOnClose_data();
    void failedSaveOnClose();
    void contextMenu();
    void menuAndQuitFromEveryControl_data();
    void menuAndQuitFromEveryControl();
    void optionsWindowShowsCurrentValuesEachTime();
    void aboutBoxFromTheMenu();

private:
    // Not a slot, so Qt Test does not run it by itself. A failed QCOMPARE in it leaves this helper
    // alone: the test is marked as failed, but the caller goes on with its next line.
    static void CheckBeepState(const TMain& main, bool on);
};

void TestMain::CheckBeepState(const TMain& main, bool on)
{
    auto* toggle = Control<QToolButton>(main, u"BtnActivateBeep"_s);
    // isHidden tells whether the box itself was hidden, whatever the state of the widgets around
    // it, which isVisible would mix in.
    QCOMPARE(!Control<QGroupBox>(main, u"beepbox"_s)->isHidden(), on);
    // The panel is 48 pixels taller while the beep box shows, 158 against 110.
    QCOMPARE(Control<QWidget>(main, u"cfgpanel"_s)->height(), on ? 158 : 110);
    QCOMPARE(toggle->isChecked(), on);
    // The tip names what the next click will do, not the present state: with the beeps on it
    // offers to turn them off.
    QCOMPARE(toggle->toolTip(), on ? u"Désactiver les beep"_s : u"Activer les beep"_s);
    // Tag runs opposite to the checked state: 0 while the beeps are on, 1 while they are off.
    QCOMPARE(toggle->property("Tag").toInt(), on ? 0 : 1);
    QCOMPARE(bool(Config->BeepActive), on);
}

void TestMain::beepToggle_data()
{
    // Starting from both states makes the two clicks of the test cover both directions in both
    // orders.
    QTest::addColumn<bool>("startOn");
    QTest::newRow("stored off") << false;
    QTest::newRow("stored on") << true;
}

void TestMain::beepToggle()
{
    QFETCH(bool, startOn);
    TConfigFixture config(startOn ? u"BeepActive=1\n"_s : QString());
    TMain main(*Config);
    main.show();
    CheckBeepState(main, startOn);

    auto* toggle = Control<QToolButton>(main, u"BtnActivateBeep"_s);
    QTest::mouseClick(toggle, Qt::LeftButton);
    CheckBeepState(main, !startOn);
    QTest::mouseClick(toggle, Qt::LeftButton);
    CheckBeepState(main, startOn);
}

void TestMain::intervalIsCutToTheTotal_data()
{
    // A row gives the stored settings, the one field to edit and its new value, then the interval
    // expected in seconds and as the three fields show it.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<quint32>("interval");
    QTest::addColumn<QList<int>>("shown");

    // 10 minutes are 600 seconds, above the total of 300, so the interval becomes 300 and the
    // minutes field goes back from 10 to 5.
    QTest::newRow("10 min typed, total 5 min")
        << u"TotalTime=300\nInterBeepTime=0\n"_s << u"SpinBmin"_s << 10 << 300u
        << QList<int>{0, 5, 0};
    // The boundary: an interval as long as the run is allowed and stays at 300.
    QTest::newRow("equal to the total") << u"TotalTime=300\nInterBeepTime=0\n"_s << u"SpinBmin"_s
                                        << 5 << 300u << QList<int>{0, 5, 0};
    // The stored 30 seconds are still in their field, so the edit makes 2:00:30, or 7230 seconds.
    // The cut to 3600 must therefore rewrite the seconds field too, from 30 to 0.
    QTest::newRow("2 h typed, total 1 h") << u"TotalTime=3600\nInterBeepTime=30\n"_s
                                          << u"SpinBhour"_s << 2 << 3600u << QList<int>{1, 0, 0};
    // 45 seconds are below the total of 3725, so the typed value is kept as it is.
    QTest::newRow("shorter than the total") << u"TotalTime=3725\nInterBeepTime=30\n"_s
                                            << u"SpinBsec"_s << 45 << 45u << QList<int>{0, 0, 45};
}

void TestMain::intervalIsCutToTheTotal()
{
    QFETCH(QString, stored);
    QFETCH(QString, field);
    QFETCH(int, value);
    TConfigFixture config(stored + u"BeepActive=1\n"_s);
    TMain main(*Config);
    main.show();

    Control<QSpinBox>(main, field)->setValue(value);
    QTEST(Config->InterBeepTime->Seconds(), "interval");
    QTEST(SpinValues(main, IntervalSpins), "shown");
}

void TestMain::totalOfNothingIsTheShortestRun_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<quint32>("total");
    // The one field that is not zero is set to 0, which would leave 0:00:00; the seconds field
    // must then show 1 and the total be 1 second.
    QTest::newRow("minutes to 0") << u"TotalTime=60\n"_s << u"SpinCmin"_s << QList<int>{0, 0, 1}
                                  << 1u;
    // Here the edited field is the one that gets corrected: 0 is put into the seconds and 1 must
    // come back.
    QTest::newRow("seconds to 0") << u"TotalTime=5\n"_s << u"SpinCsec"_s << QList<int>{0, 0, 1}
                                  << 1u;
    QTest::newRow("hours to 0") << u"TotalTime=3600\n"_s << u"SpinChour"_s << QList<int>{0, 0, 1}
                                << 1u;
    // 3660 seconds are 1:01:00. Without the hour 60 seconds remain, which is a real run, so
    // nothing is replaced.
    QTest::newRow("hours to 0, minutes left")
        << u"TotalTime=3660\n"_s << u"SpinChour"_s << QList<int>{0, 1, 0} << 60u;
}

// 0:00:00 would be a run that ends counting down and never counting up: the window gives the
// shortest run instead, a second, which ends the same way in both directions.
void TestMain::totalOfNothingIsTheShortestRun()
{
    QFETCH(QString, stored);
    QFETCH(QString, field);
    TConfigFixture config(stored);
    TMain main(*Config);
    main.show();
    Control<QSpinBox>(main, field)->setValue(0);
    QTEST(SpinValues(main, TotalSpins), "shown");
    QTEST(Config->TotalTime->Seconds(), "total");
}

// A home that may not be written: the box says so once, naming the folder and the reason, and
// closing saves nothing and asks nothing.
void TestMain::settingsNotKeptAreSaidOnceAndCloseQuietly()
{
    const TempConfigHome home;
    const QString folder = QFileInfo(home.KeyFile()).path();
    QVERIFY(QDir().mkpath(folder));
    home.WriteKeyFile(u"[General]\nTotalTime=300\n"_s);
    TReadOnlyFolder readOnly(folder);
    if (!readOnly.IsReadOnly())
        QSKIP("this system lets the folder be written whatever its permissions");
    const TConfigInstance locked(home.Environment());
    QVERIFY(Config->SettingsNotKept().has_value());
    TMain main(*Config);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    QStringList texts;
    TModalWatch<QMessageBox> boxes([&texts](QMessageBox* box) {
        texts << box->text();
        box->accept();
    });
    ShowSettingsNotKept(*Config, &main);
    QCOMPARE(texts, QStringList{NotKeptText(folder, readOnly.Reason())});
    QVERIFY(texts.constFirst().contains(folder));

    Control<QSpinBox>(main, u"SpinCmin"_s)->setValue(7);
    const QByteArray before = FileBytes(home.KeyFile());
    QTest::keyClick(&main, Qt::Key_Escape);
    QTRY_VERIFY(!main.isVisible());
    QCOMPARE(boxes.Seen(), 1);
    readOnly.Restore();
    QCOMPARE(FileBytes(home.KeyFile()), before);
}

void TestMain::loweringTheTotalLeavesTheInterval()
{
    TConfigFixture config(u"TotalTime=300\nInterBeepTime=300\n"_s);
    TMain main(*Config);
    main.show();

    Control<QSpinBox>(main, u"SpinCmin"_s)->setValue(2);
    QCOMPARE(Config->TotalTime->Seconds(), 120u);
    QCOMPARE(Config->InterBeepTime->Seconds(), 300u);

    // Shown again after a run: the fields already show these values, nothing is cut.
    main.hide();
    main.show();
    QCOMPARE(Config->InterBeepTime->Seconds(), 300u);
    QCOMPARE(SpinValues(main, IntervalSpins), (QList<int>{0, 5, 0}));

    // The next interval edit cuts it.
    Control<QSpinBox>(main, u"SpinBsec"_s)->setValue(1);
    QCOMPARE(Config->InterBeepTime->Seconds(), 120u);
}

void TestMain::showingLoadsTheStoredSettings()
{
    TConfigFixture config(u"TotalTime=3725\nInterBeepTime=7200\nTypeInc=1\n"_s);
    TMain main(*Config);
    QCOMPARE(main.windowTitle(), u"Vardule"_s);
    QCOMPARE(Control<QComboBox>(main, u"Combosens"_s)->currentText(), u"Négatif"_s);

    main.show();
    QCOMPARE(main.windowTitle(), u"Vardule 4.2"_s);
    QCOMPARE(SpinValues(main, TotalSpins), (QList<int>{1, 2, 5}));
    // At start the stored interval, longer than the run, is cut to it while loading.
    QCOMPARE(Config->InterBeepTime->Seconds(), 3725u);
    QCOMPARE(SpinValues(main, IntervalSpins), (QList<int>{1, 2, 5}));
    QCOMPARE(Config->TotalTime->Seconds(), 3725u);

    Control<QComboBox>(main, u"Combosens"_s)->setCurrentIndex(0);
    QCOMPARE(Config->TypeInc, 0);
}

void TestMain::backgroundBands()
{
    TConfigFixture config;
    TMain main(*Config);
    main.show();
    const QImage picture = main.grab().toImage();
    QCOMPARE(picture.size(), QSize(287, 273));
    // A column left of every panel: bands of 5 rows from blue 255 down to blue 39.
    const struct
    {
        int row;
        int blue;
    } samples[] = {{0, 255}, {4, 255}, {5, 251}, {100, 175}, {269, 43}, {270, 39}, {272, 39}};
    for (const auto& sample : samples)
        QCOMPARE(picture.pixelColor(3, sample.row), QColor(0, 0, sample.blue));
    QCOMPARE(GradientBandHeight(273), 5);
}

void TestMain::closingSavesPlaceAndSettings_data()
{
    // The word chooses the branch in the test; whichever way is used, the same place and settings
    // must end up in the file.
    QTest::addColumn<QString>("how");
    QTest::newRow("Fermer") << u"button"_s;
    QTest::newRow("Esc") << u"escape"_s;
    QTest::newRow("Ctrl+X") << u"shortcut"_s;
    QTest::newRow("menu Quitter") << u"menu"_s;
}

void TestMain::closingSavesPlaceAndSettings()
{
    QFETCH(QString, how);
    TConfigFixture config;
    TMain main(*Config);
    LoadWindowSetting(*Config, TWindowKind::MainWindow, &main);
    QCOMPARE(main.pos(), QPoint(393, 123));
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    main.move(10, 20);
    Control<QSpinBox>(main, u"SpinCmin"_s)->setValue(7);
    QCOMPARE(config.Stored(u"TotalTime"_s).toInt(), 300);

    if (how == u"button")
        QTest::mouseClick(Control<QPushButton>(main, u"BtnClose"_s), Qt::LeftButton);
    else if (how == u"escape")
        QTest::keyClick(&main, Qt::Key_Escape);
    else if (how == u"shortcut")
        QTest::keyClick(&main, Qt::Key_X, Qt::ControlModifier);
    else
        main.findChild<QAction*>(u"MPWontQuitAppl"_s)->trigger();

    QVERIFY(!main.isVisible());
    QCOMPARE(config.Stored(u"TotalTime"_s).toInt(), 420);
    const auto rec = TWindowSettingRec::Decode(config.Stored(u"MainWindow"_s).toByteArray());
    QCOMPARE(rec.Name, u"MainWindow"_s);
    QCOMPARE(QPoint(rec.Left, rec.Top), QPoint(10, 20));
    QCOMPARE(rec.Width, 0);
}

void TestMain::failedSaveOnClose_data()
{
    // choice is the full text of a button, with the ampersand of its access key, because the test
    // finds the button by comparing texts.
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("try again once the folder is writable") << u"&Réessayer"_s << true << true;
    QTest::newRow("close without saving") << u"&Fermer sans enregistrer"_s << true << false;
    QTest::newRow("stay open") << u"&Annuler"_s << false << false;
}

void TestMain::failedSaveOnClose()
{
    QFETCH(QString, choice);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    TConfigFixture config(u"TotalTime=300\n"_s);
    TMain main(*Config);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    Control<QSpinBox>(main, u"SpinCmin"_s)->setValue(7);
    const QString file = config.Home().KeyFile();
    const QByteArray before = FileBytes(file);
    TReadOnlyFolder readOnly(QFileInfo(file).path());
    if (!readOnly.IsReadOnly())
        QSKIP("this system lets the folder be written whatever its permissions");

    QString shown;
    QString title;
    QStringList buttons;
    TModalWatch<QMessageBox> box([&](QMessageBox* question) {
        shown = question->text();
        title = question->windowTitle();
        for (const QAbstractButton* b : question->buttons())
            buttons << b->text();
        if (choice == u"&Réessayer"_s)
            readOnly.Restore();
        for (QAbstractButton* b : question->buttons()) {
            if (b->text() == choice)
                b->click();
        }
    });
    // Esc, as the teacher tries first.
    QTest::keyClick(&main, Qt::Key_Escape);
    QCOMPARE(box.Seen(), 1);
    QCOMPARE(title, u"Avertissement"_s);
    // The box names the file and the system's reason, not a value.
    QCOMPARE(shown, u"Echec à l'enregistrement du fichier de réglages '%1' : %2."_s.arg(
                        file, readOnly.Reason()));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{u"&Annuler"_s, u"&Fermer sans enregistrer"_s, u"&Réessayer"_s}));
    QCOMPARE(main.isVisible(), !closed);
    readOnly.Restore();
    if (saved) {
        QCOMPARE(config.Stored(u"TotalTime"_s).toInt(), 420);
        QVERIFY(config.IsStored(u"MainWindow"_s));
    } else {
        QCOMPARE(FileBytes(file), before);
    }
    if (!closed) {
        // Once the folder can be written again, closing saves and closes.
        QTest::keyClick(&main, Qt::Key_Escape);
        QCOMPARE(box.Seen(), 1);
        QVERIFY(!main.isVisible());
        QCOMPARE(config.Stored(u"TotalTime"_s).toInt(), 420);
    }
}

void TestMain::contextMenu()
{
    TConfigFixture config;
    TMain main(*Config);
    QStringList items;
    for (const QAction* action : main.MainPopup()->actions())
        items << (action->isSeparator() ? u"-"_s : action->text());
    QCOMPARE(items, (QStringList{u"&Options"_s, u"&Lancer le Chrono"_s, u"A &Propos"_s, u"-"_s,
                                 u"Quitter"_s}));
    QCOMPARE(main.MainPopup()->actions().constLast()->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_X));
}

void TestMain::menuAndQuitFromEveryControl_data()
{
    // The names are those under which the controls are looked up; "Main" is the window's own
    // object name, which the test treats apart.
    QTest::addColumn<QString>("control");
    for (const QString& name : TotalSpins + IntervalSpins)
        QTest::newRow(qPrintable(name)) << name;
    QTest::newRow("Combosens") << u"Combosens"_s;
    QTest::newRow("BtnShowChrono") << u"BtnShowChrono"_s;
    QTest::newRow("the window itself") << u"Main"_s;
}

void TestMain::menuAndQuitFromEveryControl()
{
    QFETCH(QString, control);
    TConfigFixture config(u"BeepActive=1\nTotalTime=3723\nInterBeepTime=61\n"_s);
    TMain main(*Config);
    QStringList errors;
    TModalWatch<QMessageBox> box([&errors](QMessageBox* error) {
        errors << error->text();
        error->accept();
    });
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QWidget* target = control == main.objectName() ? &main : Control<QWidget>(main, control);
    // A click lands on the innermost widget under the pointer: a number field's text line.
    QWidget* clicked = target->childAt(target->rect().center());
    if (clicked == nullptr)
        clicked = target;

    // A right click opens the window's menu, whatever control it lands on. A menu that opens
    // instead, such as a field's own edit menu, is closed after it is seen.
    QStringList menus;
    QTimer closer;
    connect(&closer, &QTimer::timeout, &closer, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menus << (menu == main.MainPopup() ? u"MainPopup"_s : u"another menu"_s);
            menu->close();
        }
    });
    closer.start(5);
    // Through the window, as the desktop delivers a click: Qt makes the menu request of it.
    QTest::mouseClick(main.windowHandle(), Qt::RightButton, {},
                      clicked->mapTo(&main, clicked->rect().center()));
    QTRY_VERIFY(!menus.isEmpty());
    QCOMPARE(menus, QStringList{u"MainPopup"_s});
    // The teacher types once the menu has gone and the window is active again. The offscreen
    // platform has no window manager to hand the activation back after a menu (on a busy machine
    // it may leave the closed menu active), so the test does what the window manager would.
    main.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&main));

    // Ctrl+X, the menu's "Quitter", closes the window and saves; a field keeps its text.
    const auto* field = qobject_cast<QSpinBox*>(target);
    const QString text = field != nullptr ? field->text() : QString();
    target->setFocus(Qt::OtherFocusReason);
    // The keys come through the window, as the desktop delivers them, to the focused control.
    if (field != nullptr)
        QTest::keyClick(main.windowHandle(), Qt::Key_A, Qt::ControlModifier); // text selected
    QTest::keyClick(main.windowHandle(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(errors, QStringList());
    QVERIFY(!main.isVisible());
    if (field != nullptr)
        QCOMPARE(field->text(), text);
    QVERIFY(config.IsStored(u"MainWindow"_s));
}

void TestMain::optionsWindowShowsCurrentValuesEachTime()
{
    TConfigFixture config(u"UserScreenSize=2\n"_s);
    TMain main(*Config);
    main.show();

    QList<int> shownSizes;
    TModalWatch<TOptionsScreen> watch([&](TOptionsScreen* options) {
        auto* sizes = Control<QComboBox>(*options, u"SizeComboBox"_s);
        shownSizes << sizes->currentIndex();
        sizes->setCurrentIndex(3);
        options->close(); // the title bar's close button: nothing saved
    });
    main.showOptionScreen();
    QCOMPARE(Config->UserScreenSize, quint8(3));
    QCOMPARE(config.Stored(u"UserScreenSize"_s).toInt(), 2);
    main.showOptionScreen();
    QCOMPARE(shownSizes, (QList<int>{2, 3}));
    // Each opening's window is freed once its showing ends.
    QVERIFY(main.findChildren<TOptionsScreen*>().isEmpty());
}

void TestMain::aboutBoxFromTheMenu()
{
    TConfigFixture config;
    TMain main(*Config);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    TModalWatch<TAboutBox> watch([](TAboutBox* box) { box->close(); });
    main.findChild<QAction*>(u"MPAbout"_s)->trigger();
    QCOMPARE(watch.Seen(), 1);
    main.findChild<QAction*>(u"MPAbout"_s)->trigger();
    QCOMPARE(watch.Seen(), 2);
    QVERIFY(main.findChildren<TAboutBox*>().isEmpty());
}

int main(int argc, char** argv)
{
    // The application object must exist before any widget. Its own class is used here, which is
    // why the test has a main function instead of Qt's ready-made one.
    TVarduleApp app(argc, argv);
    TestMain test;
    // The number of failed tests becomes the exit code, so 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_UMain.moc"
