/*
 * Checks how a window's placement goes into the settings file and comes back at the next opening.
 * Most tests save one widget, then load into another widget or the same one moved elsewhere, so a
 * restored position differs from an untouched one. Some go round the save or the load and read or
 * write the 44-byte record itself, to pin its layout and to feed it values no save made. A
 * placement that would leave the title bar out of reach must change nothing, and the window stays
 * where its design put it.
 */
#include "TConfigInstance.h"
#include "TempConfigHome.h"
#include "uConfig.h"
#include "uSettingsFile.h"
#include "uVarduleError.h"
#include "uWindowPlacement.h"

#include <QSettings>
#include <QTest>
#include <QWidget>
#include <limits>
#include <memory>

// Qt Test runs init and cleanup around each data row, not just each function, so no row sees a
// value that an earlier one stored.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void mainWindowRecordByteForByte();
    void firstStartKeepsTheDesignPosition();
    void resizableWindowState_data();
    void resizableWindowState();
    void valueNames_data();
    void valueNames();
    void missingWindow_data();
    void missingWindow();
    void shortAndLongValues();
    void placementOnNoScreenIsIgnored();
    void titleBarOnScreen_data();
    void titleBarOnScreen();
    void unreachablePlacementKeepsTheDesignPosition_data();
    void unreachablePlacementKeepsTheDesignPosition();

private:
    std::unique_ptr<TempConfigHome> FHome;
    std::unique_ptr<TConfigInstance> FConfig;
};

void TestWindowPlacement::init()
{
    FHome = std::make_unique<TempConfigHome>();
    FConfig = std::make_unique<TConfigInstance>(FHome->Environment());
}

void TestWindowPlacement::cleanup()
{
    // The configuration was built on the temporary home's environment, so it goes before the home
    // does.
    FConfig.reset();
    FHome.reset();
}

void TestWindowPlacement::mainWindowRecordByteForByte()
{
    QWidget main;
    main.setFixedSize(200, 150);
    main.move(393, 123);
    // The second move counts: the record must hold where the window is when saved, not where it
    // was first put.
    main.move(10, 20);
    SaveWindowSetting(*Config, TWindowKind::MainWindow, &main);

    // The layout, byte by byte: the name's length at 0, its characters from 1, the top at 24, then
    // the left at 28. Both numbers are below 128, so the lowest byte of each little-endian integer
    // holds them whole. The rest stays 0, which also says that the 200 x 150 of a fixed-size
    // window is not stored.
    QByteArray expected(44, '\0');
    expected[0] = 10;
    expected.replace(1, 10, "MainWindow");
    expected[24] = 20;
    expected[28] = 10;
    // Read from the file and not through LoadWindowSetting, so that a mistake made alike in saving
    // and loading still shows.
    const QByteArray stored =
        QSettings(FHome->KeyFile(), QSettings::IniFormat).value(u"MainWindow"_s).toByteArray();
    QCOMPARE(stored, expected);

    // The next start puts the window back where it was left.
    QWidget next;
    next.setFixedSize(200, 150);
    // Away from the stored position, or a load that did nothing would pass.
    next.move(393, 123);
    LoadWindowSetting(*Config, TWindowKind::MainWindow, &next);
    QCOMPARE(next.pos(), QPoint(10, 20));
    QCOMPARE(next.windowState(), Qt::WindowNoState);
}

void TestWindowPlacement::firstStartKeepsTheDesignPosition()
{
    // The home is new and holds no MainWindow value: loading must neither throw nor move the
    // window.
    QWidget main;
    main.move(393, 123);
    LoadWindowSetting(*Config, TWindowKind::MainWindow, &main);
    QCOMPARE(main.pos(), QPoint(393, 123));
}

void TestWindowPlacement::resizableWindowState_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<int>("state");
    QTest::addColumn<QSize>("storedSize");
    QTest::newRow("normal") << false << 0 << QSize(300, 200);
    // A maximized window stores no size: 0 x 0 stands in the record, and the state tells the load
    // not to apply it.
    QTest::newRow("maximized") << true << 2 << QSize(0, 0);
}

void TestWindowPlacement::resizableWindowState()
{
    QFETCH(bool, maximized);
    QFETCH(int, state);
    QFETCH(QSize, storedSize);
    QWidget w;
    w.setObjectName(u"Journal"_s);
    w.resize(300, 200);
    w.move(40, 50);
    if (maximized)
        w.setWindowState(Qt::WindowMaximized);
    SaveWindowSetting(*Config, TWindowKind::ByObjectName, &w);

    const auto rec = TWindowSettingRec::Decode(
        QSettings(FHome->KeyFile(), QSettings::IniFormat).value(u"Journal"_s).toByteArray());
    QCOMPARE(int(rec.State), state);
    QCOMPARE(QSize(rec.Width, rec.Height), storedSize);

    QWidget again;
    again.setObjectName(u"Journal"_s);
    // Different from the stored 300 x 200, so the size shows whether the load applied it: it must
    // for a normal window, and must leave 120 x 90 for a maximized one.
    again.resize(120, 90);
    LoadWindowSetting(*Config, TWindowKind::ByObjectName, &again);
    if (!maximized)
        QCOMPARE(again.pos(), QPoint(40, 50));
    QCOMPARE(again.windowState().testFlag(Qt::WindowMaximized), maximized);
    QCOMPARE(again.size(), maximized ? QSize(120, 90) : QSize(300, 200));
}

void TestWindowPlacement::valueNames_data()
{
    QTest::addColumn<TWindowKind>("kind");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("valueName");
    // The record has room for 20 characters, bytes 1 to 20. The 25 of this name lose "12345", in
    // the value's name as well as inside the record.
    QTest::newRow("name cut to 20") << TWindowKind::ByObjectName << u"FenetreDesOptionsXYZ12345"_s
                                    << 0 << u"FenetreDesOptionsXYZ"_s;
    // The object name plays no part here; the number's text, sign included, names the value.
    QTest::newRow("number") << TWindowKind::ByNumber << u"ignored"_s << -42 << u"-42"_s;
}

void TestWindowPlacement::valueNames()
{
    QFETCH(TWindowKind, kind);
    QFETCH(QString, objectName);
    QFETCH(int, number);
    QFETCH(QString, valueName);
    QWidget w;
    w.setObjectName(objectName);
    w.setFixedSize(50, 50);
    w.move(7, 8);
    SaveWindowSetting(*Config, kind, &w, number);
    const QByteArray bytes =
        QSettings(FHome->KeyFile(), QSettings::IniFormat).value(valueName).toByteArray();
    QCOMPARE(bytes.size(), 44);
    // The length byte counts the name after the cut: 20 in the first row, 3 for "-42".
    QCOMPARE(int(bytes[0]), valueName.size());
    QCOMPARE(TWindowSettingRec::Decode(bytes).Name, valueName);

    QWidget again;
    again.setObjectName(objectName);
    again.setFixedSize(50, 50);
    LoadWindowSetting(*Config, kind, &again, number);
    QCOMPARE(again.pos(), QPoint(7, 8));
}

void TestWindowPlacement::missingWindow_data()
{
    QTest::addColumn<TWindowKind>("kind");
    QTest::newRow("no main window") << TWindowKind::MainWindow;
    QTest::newRow("by name without window") << TWindowKind::ByObjectName;
    QTest::newRow("by number without window") << TWindowKind::ByNumber;
}

void TestWindowPlacement::missingWindow()
{
    QFETCH(TWindowKind, kind);
    try {
        SaveWindowSetting(*Config, kind, nullptr);
        // Reached when nothing was thrown; without it a save that accepted a null window would
        // pass unnoticed.
        QFAIL("save must refuse");
    } catch (const EVarduleError& e) {
        QCOMPARE(e.Message(),
                 u"uWindowPlacement.SaveWindowSetting: Fenetre de destination à nil."_s);
    }
    try {
        LoadWindowSetting(*Config, kind, nullptr);
        QFAIL("load must refuse");
    } catch (const EVarduleError& e) {
        QCOMPARE(e.Message(),
                 u"uWindowPlacement.LoadWindowSetting: Fenetre de destination à nil."_s);
    }
}

void TestWindowPlacement::shortAndLongValues()
{
    QWidget main;
    main.setFixedSize(100, 100);
    main.move(393, 123);
    QSettings file(FHome->KeyFile(), QSettings::IniFormat);

    // A value cut after the top: the left reads 0.
    QByteArray shortValue(28, '\0');
    // 28 bytes end just after the top (24 to 27), so the left, due at 28, is absent.
    shortValue[24] = 30;
    file.setValue(u"MainWindow"_s, shortValue);
    // Puts the value in the file before the load looks for it.
    file.sync();
    LoadWindowSetting(*Config, TWindowKind::MainWindow, &main);
    QCOMPARE(main.pos(), QPoint(0, 30));

    // One byte more than the record's 44: a short value is filled up with zeros, a long one is an
    // error that names the file and the value.
    file.setValue(u"MainWindow"_s, QByteArray(45, '\0'));
    file.sync();
    try {
        LoadWindowSetting(*Config, TWindowKind::MainWindow, &main);
        QFAIL("a value longer than the record must be refused");
    } catch (const EVarduleError& e) {
        QCOMPARE(e.Message(),
                 UnreadableFileText(FHome->KeyFile(), WrongValueReason(u"MainWindow"_s)));
    }
}

void TestWindowPlacement::placementOnNoScreenIsIgnored()
{
    QWidget main;
    main.setFixedSize(100, 100);
    main.move(3000, -2000); // a projector that is gone
    SaveWindowSetting(*Config, TWindowKind::MainWindow, &main);
    // Moved back before loading, so that a load which wrongly applied the stored position would
    // show.
    main.move(393, 123);
    LoadWindowSetting(*Config, TWindowKind::MainWindow, &main);
    QCOMPARE(main.pos(), QPoint(393, 123));
}

void TestWindowPlacement::titleBarOnScreen_data()
{
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("reachable");
    constexpr int Max = std::numeric_limits<qint32>::max();
    constexpr int Min = std::numeric_limits<qint32>::min();
    // Two screens side by side: 1280 x 1024 and, to its right, 1024 x 768.
    QTest::newRow("design position") << QPoint(393, 123) << 287 << true;
    QTest::newRow("top-left corner") << QPoint(0, 0) << 287 << true;
    // A window 273 high would still show 11 rows here (-262 + 273), but none of its title bar.
    QTest::newRow("title bar above the screen") << QPoint(100, -262) << 287 << false;
    // A single row lost at the top is enough to refuse.
    QTest::newRow("title bar cut by the top") << QPoint(100, -1) << 287 << false;
    // 24 rows from the top must fit: 1000 + 24 = 1024, the screen's height. One row lower needs
    // 1025 and is refused.
    QTest::newRow("title bar on the bottom row") << QPoint(100, 1000) << 287 << true;
    QTest::newRow("title bar below the bottom") << QPoint(100, 1001) << 287 << false;
    // 64 columns must stay on the screen: -223 + 287 = 64 passes, and -224 leaves 63.
    QTest::newRow("mostly past the left edge") << QPoint(-223, 300) << 287 << true;
    QTest::newRow("too little past the left edge") << QPoint(-224, 300) << 287 << false;
    QTest::newRow("on the second screen") << QPoint(1500, 700) << 287 << true;
    // Row 900 exists on the first screen, but column 1500 does not; each screen counts by itself,
    // not the rectangle around both.
    QTest::newRow("below the smaller screen") << QPoint(1500, 900) << 287 << false;
    // Left plus width goes past the 32-bit range here; a sum that wrapped round to a negative
    // number could give a wrong answer.
    QTest::newRow("largest left") << QPoint(Max, 100) << 287 << false;
    QTest::newRow("largest top") << QPoint(100, Max) << 287 << false;
    QTest::newRow("smallest corner") << QPoint(Min, Min) << 287 << false;
    QTest::newRow("largest width") << QPoint(Max, Max) << Max << false;
    // Narrower than the 64 columns asked of others, but wholly visible: 1260 + 20 = 1280.
    QTest::newRow("narrow window") << QPoint(1260, 10) << 20 << true;
}

void TestWindowPlacement::titleBarOnScreen()
{
    QFETCH(QPoint, corner);
    QFETCH(int, width);
    const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 768)};
    QTEST(TitleBarOnScreen(corner.x(), corner.y(), width, screens), "reachable");
}

void TestWindowPlacement::unreachablePlacementKeepsTheDesignPosition_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("opened");
    QTest::newRow("reachable") << QPoint(10, 20) << QPoint(10, 20);
    QTest::newRow("title bar off-screen") << QPoint(100, -262) << QPoint(393, 123);
    QTest::newRow("largest left") << QPoint(std::numeric_limits<qint32>::max(), 123)
                                  << QPoint(393, 123);
    QTest::newRow("smallest top") << QPoint(10, std::numeric_limits<qint32>::min())
                                  << QPoint(393, 123);
}

void TestWindowPlacement::unreachablePlacementKeepsTheDesignPosition()
{
    QFETCH(QPoint, stored);
    // Written straight into the settings, so the extreme numbers get there exactly, with no widget
    // having to take them first.
    TWindowSettingRec rec;
    rec.Name = u"MainWindow"_s;
    rec.Left = stored.x();
    rec.Top = stored.y();
    {
        TRegistry reg;
        QVERIFY(reg.OpenKey(SettingsKeyPath(), false));
        reg.WriteBinaryData(rec.Name, rec.Encode());
        // The record has to be in the file before LoadWindowSetting reads it below.
        reg.Flush();
    }
    QWidget main;
    main.setFixedSize(287, 273);
    main.move(393, 123);
    LoadWindowSetting(*Config, TWindowKind::MainWindow, &main);
    QTEST(main.pos(), "opened");
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_uWindowPlacement.moc"
