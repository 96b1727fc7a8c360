// The run control bar with the real engine at a fast pacing, the real display and the real
// sound cues: its texts and place, the beep button, Run, Pause, Run, the end of a run and a new
// one, Quit during a run, a total of 0, and the run steered from the keyboard.
#include "UMain.h"
#include "WindowsFixture.h"
#include "uBoxNumber.h"
#include "uGaugeEx.h"
#include "uNavigChrono.h"
#include "uVarduleApp.h"
#include "uWatchChrono.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

// A pass of 10 ms instead of a second: a run of a minute takes well under a second.
const TPacing Fast = TPacing::Scaled(100);

QString Shown(const TWatchChrono& display)
{
    QString digits;
    for (int i = 0; i < 6; ++i) {
        digits += QString::number(display.Digits(i)->CurrentNumber());
        if (i == 1 || i == 3)
            digits += u':';
    }
    return digits;
}

// Whether Run and Pause are enabled, in this order.
QPair<bool, bool> RunPause(const TNavigChrono& bar)
{
    return {Control<QToolButton>(bar, u"BtnRun"_s)->isEnabled(),
            Control<QToolButton>(bar, u"BtnPause"_s)->isEnabled()};
}

void Press(const TNavigChrono& bar, const QString& button)
{
    QTest::mouseClick(Control<QToolButton>(bar, button), Qt::LeftButton);
}

const QPair<bool, bool> Ready{true, false};
const QPair<bool, bool> Running{false, true};

// The run and the beeps as the bar shows them: "running" or "stopped", then " beeps" while the
// beeps are on; "closed" once the bar has closed.
QString RunState(const TNavigChrono& bar)
{
    if (!bar.isVisible())
        return u"closed"_s;
    const QPair<bool, bool> buttons = RunPause(bar);
    QString state = buttons == Running ? u"running"_s : buttons == Ready ? u"stopped"_s : u"?"_s;
    if (Config->BeepActive)
        state += u" beeps"_s;
    return state;
}

} // namespace

class TestNavigChrono : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openingShowsTheSettings();
    void beepButtonSwitchesTheBeeps();
    void runPauseRun();
    void endOfRunMakesAFreshRunReady();
    void quitDuringARun();
    void endOfRunBoxPlace_data();
    void endOfRunBoxPlace();
    void totalOfZero_data();
    void totalOfZero();
    void mainWindowOpensAndGetsBackTheBar();
    void keys_data();
    void keys();
};

void TestNavigChrono::openingShowsTheSettings()
{
    TConfigFixture config(u"UserScreenSize=0\n"_s);
    TMain main;
    main.show();
    TNavigChrono bar(&main, Fast);
    QVERIFY(main.isHidden());
    QCOMPARE(bar.windowTitle(), u"Vardule 4.2 - Dialogue de visualisation"_s);
    QCOMPARE(Control<QLabel>(bar, u"TotalTime"_s)->text(), u"Temps Total: 0 H 05 min 00 sec"_s);
    QCOMPARE(Control<QLabel>(bar, u"BeepTime"_s)->text(), u"Beep non activé"_s);
    QVERIFY(!Control<QToolButton>(bar, u"BtnBeep"_s)->isChecked());
    QCOMPARE(RunPause(bar), Ready);
    QCOMPARE(bar.size(), QSize(346, 38));
    // The hints name the keys.
    QCOMPARE(Control<QToolButton>(bar, u"BtnRun"_s)->toolTip(),
             u"Lancer le chrnométrage (Espace)"_s);
    QCOMPARE(Control<QToolButton>(bar, u"BtnPause"_s)->toolTip(), u"Pause (Espace)"_s);
    QCOMPARE(Control<QToolButton>(bar, u"BtnBeep"_s)->toolTip(), u"Activer les Beeps (B)"_s);

    // Right under the 640-pixel display at the screen's top-left corner.
    QCOMPARE(bar.Display()->geometry(), QRect(0, 0, 640, 247));
    QCOMPARE(bar.pos(), QPoint(0, 247));
    QVERIFY(!bar.Display()->isVisible());
    bar.show();
    QVERIFY(bar.Display()->isVisible());
}

void TestNavigChrono::beepButtonSwitchesTheBeeps()
{
    TConfigFixture config;
    TMain main;
    main.show();
    TNavigChrono bar(&main, Fast);
    bar.show();
    auto* beepTime = Control<QLabel>(bar, u"BeepTime"_s);

    Press(bar, u"BtnBeep"_s);
    QVERIFY(Config->BeepActive);
    QCOMPARE(beepTime->text(), u"inter beep: 0 H 00 min 30 sec"_s);
    Press(bar, u"BtnBeep"_s);
    QVERIFY(!Config->BeepActive);
    QCOMPARE(beepTime->text(), u"Beep non activé"_s);
    Press(bar, u"BtnBeep"_s);

    // The main window's own toggle keeps its state; the setting is Config's.
    bar.close();
    QVERIFY(main.isVisible());
    QVERIFY(!Control<QToolButton>(main, u"BtnActivateBeep"_s)->isChecked());
    QVERIFY(Config->BeepActive);
}

void TestNavigChrono::runPauseRun()
{
    TConfigFixture config(u"TotalTime=3600\n"_s);
    TMain main;
    TNavigChrono bar(&main, Fast);
    bar.show();
    const TCustomGaugeEx& gauge = *bar.Display()->Gauge();

    Press(bar, u"BtnRun"_s);
    QCOMPARE(RunPause(bar), Running);
    QTRY_VERIFY(gauge.Position() >= 5);

    Press(bar, u"BtnPause"_s);
    QCOMPARE(RunPause(bar), Ready);
    QTest::qWait(60); // what the last pass posted arrives
    const qint32 paused = gauge.Position();
    const QString shown = Shown(*bar.Display());
    QTest::qWait(150); // 15 passes' worth
    QCOMPARE(gauge.Position(), paused);
    QCOMPARE(Shown(*bar.Display()), shown);

    Press(bar, u"BtnRun"_s);
    QCOMPARE(RunPause(bar), Running);
    QTRY_VERIFY(gauge.Position() > paused + 3);
    // Counting up goes on from where it stopped: the time shown is the seconds elapsed.
    const qint32 now = gauge.Position();
    QTRY_VERIFY(Shown(*bar.Display()) != shown);
    QVERIFY(now > paused);
}

void TestNavigChrono::endOfRunMakesAFreshRunReady()
{
    TConfigFixture config(u"TotalTime=6\nInterBeepTime=2\nBeepActive=1\nTypeInc=1\n"_s);
    TMain main;
    TNavigChrono bar(&main, Fast);
    bar.show();
    QCOMPARE(Shown(*bar.Display()), u"00:00:06"_s);
    QCOMPARE(Control<QLabel>(bar, u"BeepTime"_s)->text(), u"inter beep: 0 H 00 min 02 sec"_s);

    struct
    {
        QString title, text, shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        qint32 gauge = -1;
        QPair<bool, bool> buttons;
    } atEnd;
    TModalWatch<QMessageBox> box([&](QMessageBox* shownBox) {
        atEnd = {shownBox->windowTitle(),
                 shownBox->text(),
                 Shown(*bar.Display()),
                 shownBox->icon(),
                 bar.Display()->Gauge()->Position(),
                 RunPause(bar)};
        shownBox->accept();
    });
    Press(bar, u"BtnRun"_s);
    QTRY_COMPARE(box.Seen(), 1);
    QCOMPARE(atEnd.title, u"Information"_s);
    QCOMPARE(atEnd.text, u"Le chronométrage est terminé..."_s);
    QCOMPARE(atEnd.icon, QMessageBox::Information);
    // While the box is up the display still shows the last tick with the gauge full.
    QCOMPARE(atEnd.shown, u"00:00:00"_s);
    QCOMPARE(atEnd.gauge, 6);
    QCOMPARE(atEnd.buttons, Running);

    // Then a fresh run is ready: the start picture, an empty gauge, Run enabled.
    QTRY_COMPARE(RunPause(bar), Ready);
    QCOMPARE(Shown(*bar.Display()), u"00:00:06"_s);
    QCOMPARE(bar.Display()->Gauge()->Position(), 0);
    QVERIFY(!bar.Engine()->Terminated());

    // Run starts a whole new run, to its own end.
    Press(bar, u"BtnRun"_s);
    QTRY_VERIFY(bar.Display()->Gauge()->Position() > 0);
    QTRY_COMPARE(box.Seen(), 2);
    QCOMPARE(atEnd.shown, u"00:00:00"_s);
    QTRY_COMPARE(RunPause(bar), Ready);
}

void TestNavigChrono::quitDuringARun()
{
    TConfigFixture config(u"TotalTime=3600\n"_s);
    TMain main;
    main.show();
    TNavigChrono bar(&main, Fast);
    bar.show();
    Press(bar, u"BtnRun"_s);
    QTRY_VERIFY(bar.Display()->Gauge()->Position() >= 3);

    Press(bar, u"BtnQuit"_s);
    QVERIFY(!bar.isVisible());
    QVERIFY(!bar.Display()->isVisible());
    QVERIFY(main.isVisible());
    QCOMPARE(bar.Engine(), nullptr);
    QTest::qWait(20); // what was posted before the stop
    const qint32 stopped = bar.Display()->Gauge()->Position();
    QTest::qWait(100);
    QCOMPARE(bar.Display()->Gauge()->Position(), stopped);
}

void TestNavigChrono::totalOfZero_data()
{
    QTest::addColumn<int>("typeInc");
    QTest::addColumn<QString>("ready"); // the display once the run has ended
    QTest::newRow("counting down") << 1 << u"00:00:01"_s;
    QTest::newRow("counting up") << 0 << u"00:00:00"_s;
}

// A stored total of 0 is the shortest run, a second: it ends at the first tick both ways.
void TestNavigChrono::totalOfZero()
{
    QFETCH(int, typeInc);
    TConfigFixture config(u"TotalTime=0\nTypeInc=%1\n"_s.arg(typeInc));
    TMain main;
    TNavigChrono bar(&main, Fast);
    bar.show();
    QCOMPARE(Control<QLabel>(bar, u"TotalTime"_s)->text(), u"Temps Total: 0 H 00 min 01 sec"_s);
    TModalWatch<QMessageBox> box([](QMessageBox* shown) { shown->accept(); });
    Press(bar, u"BtnRun"_s);
    QTRY_COMPARE(box.Seen(), 1);
    QTRY_COMPARE(RunPause(bar), Ready);
    QTEST(Shown(*bar.Display()), "ready");
}

void TestNavigChrono::mainWindowOpensAndGetsBackTheBar()
{
    TConfigFixture config;
    TMain main;
    main.SetRunPacing(Fast);
    main.show();
    bool mainHidden = false;
    TModalWatch<TNavigChrono> watch([&](TNavigChrono* bar) {
        mainHidden = main.isHidden();
        Config->TotalTime->SetSeconds(125); // as a run bar never does: shows the reload
        Press(*bar, u"BtnQuit"_s);
    });
    QTest::mouseClick(Control<QPushButton>(main, u"BtnShowChrono"_s), Qt::LeftButton);
    QCOMPARE(watch.Seen(), 1);
    QVERIFY(mainHidden);
    QVERIFY(main.isVisible());
    // Shown again, the main window reloads its duration fields.
    QCOMPARE(Control<QSpinBox>(main, u"SpinCmin"_s)->value(), 2);
    QCOMPARE(Control<QSpinBox>(main, u"SpinCsec"_s)->value(), 5);
    QVERIFY(main.findChildren<TNavigChrono*>().isEmpty());
}

void TestNavigChrono::endOfRunBoxPlace_data()
{
    QTest::addColumn<QRect>("bar");
    QTest::addColumn<QPoint>("place");
    // A 1280 x 1024 screen; the bar's frame is 348 x 59, the box's 270 x 105.
    QTest::newRow("under the 1024 display") << QRect(0, 389, 348, 59) << QPoint(0, 456);
    QTest::newRow("room just enough below") << QRect(0, 852, 348, 59) << QPoint(0, 919);
    QTest::newRow("no room below: above") << QRect(600, 900, 348, 59) << QPoint(600, 787);
    QTest::newRow("at the right edge") << QRect(1100, 300, 348, 59) << QPoint(1010, 367);
    QTest::newRow("left of the screen") << QRect(-100, 300, 348, 59) << QPoint(0, 367);
    QTest::newRow("no room above either: top of the screen")
        << QRect(0, 10, 348, 1000) << QPoint(0, 0);
}

void TestNavigChrono::endOfRunBoxPlace()
{
    QFETCH(QRect, bar);
    QTEST(EndOfRunBoxPlace(bar, QSize(270, 105), QRect(0, 0, 1280, 1024)), "place");
}

void TestNavigChrono::keys_data()
{
    QTest::addColumn<QString>("keyboard"); // who has it: the bar, its Quit button, the display
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("states"); // after each key

    const QStringList runPauseRun{u"running"_s, u"stopped"_s, u"running"_s};
    QTest::newRow("Space: run, pause, run")
        << u"bar"_s << QList<int>{Qt::Key_Space, Qt::Key_Space, Qt::Key_Space} << runPauseRun;
    for (const auto& [name, key] :
         {std::pair{"Page Down", Qt::Key_PageDown}, std::pair{"Page Up", Qt::Key_PageUp},
          std::pair{"Right", Qt::Key_Right}})
        QTest::newRow(name) << u"bar"_s << QList<int>{key, key, key} << runPauseRun;
    QTest::newRow("B: beeps on, off") << u"bar"_s << QList<int>{Qt::Key_B, Qt::Key_B}
                                      << QStringList{u"stopped beeps"_s, u"stopped"_s};
    QTest::newRow("B during a run") << u"bar"_s << QList<int>{Qt::Key_Space, Qt::Key_B}
                                    << QStringList{u"running"_s, u"running beeps"_s};
    QTest::newRow("Esc ends nothing") << u"bar"_s << QList<int>{Qt::Key_Space, Qt::Key_Escape}
                                      << QStringList{u"running"_s, u"running"_s};
    QTest::newRow("Quit has the focus: Space still runs")
        << u"BtnQuit"_s << QList<int>{Qt::Key_Space, Qt::Key_Space}
        << QStringList{u"running"_s, u"stopped"_s};
    QTest::newRow("the display has the keyboard")
        << u"display"_s << QList<int>{Qt::Key_Space, Qt::Key_B, Qt::Key_Escape, Qt::Key_PageDown}
        << QStringList{u"running"_s, u"running beeps"_s, u"running beeps"_s, u"stopped beeps"_s};
}

void TestNavigChrono::keys()
{
    QFETCH(QString, keyboard);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, states);
    TConfigFixture config(u"TotalTime=3600\n"_s);
    TMain main;
    main.show();
    TNavigChrono bar(&main, Fast);
    bar.show();
    bar.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&bar));

    QWidget* target = &bar;
    if (keyboard == u"BtnQuit"_s) {
        target = Control<QToolButton>(bar, keyboard);
        target->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
    } else if (keyboard == u"display"_s) {
        // As a window manager may do, though the display never asks for the keyboard.
        target = bar.Display();
        QApplication::setActiveWindow(target);
        QCOMPARE(QApplication::activeWindow(), target);
    } else if (QWidget* focused = bar.focusWidget(); focused != nullptr) {
        target = focused;
    }
    auto* beepTime = Control<QLabel>(bar, u"BeepTime"_s);
    auto* beepButton = Control<QToolButton>(bar, u"BtnBeep"_s);

    for (qsizetype i = 0; i < keys.size(); ++i) {
        QTest::keyClick(target, Qt::Key(keys[i]));
        QCOMPARE(RunState(bar), states[i]);
        // The horn button, its text and the setting agree.
        QCOMPARE(beepButton->isChecked(), Config->BeepActive);
        QCOMPARE(beepTime->text(),
                 Config->BeepActive ? u"inter beep: 0 H 00 min 30 sec"_s : u"Beep non activé"_s);
    }
    // The engine follows: a run the keys left running counts on.
    if (states.constLast().startsWith(u"running"_s))
        QTRY_VERIFY(bar.Display()->Gauge()->Position() >= 3);
    QVERIFY(bar.isVisible());
}

int main(int argc, char** argv)
{
    TVarduleApp app(argc, argv);
    TestNavigChrono test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_uNavigChrono.moc"
