// The screen the display opens on, over two offscreen screens (a laptop and a projector on its
// right): the screen a stored name means, the display's size there, and where the run bar puts
// the display and itself.
#include "OffscreenScreens.h"
#include "UMain.h"
#include "WindowsFixture.h"
#include "uDisplayScreen.h"
#include "uNavigChrono.h"
#include "uVarduleApp.h"
#include "uWatchChrono.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

// The two screens share the edge x = 1280: the laptop covers x 0 to 1279, the projector 1280 to
// 3199. The points in the rows below count on this: (100, 100) lies on the laptop, (1400, 100) on
// the projector, and x = 3400 is past both.
const QRect Laptop(0, 0, 1280, 800);
const QRect Projector(1280, 0, 1920, 1080);

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row of its
// _data namesake, so the two names must stay paired.
class TestDisplayScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void screenChoiceText();
    void screenOfAStoredName_data();
    void screenOfAStoredName();
    void displaySizeOn_data();
    void displaySizeOn();
    void runBarPlacesTheDisplay_data();
    void runBarPlacesTheDisplay();
    void barPlaceUnderTheDisplaysFrame();
    void windowLeftOffEveryScreen_data();
    void windowLeftOffEveryScreen();
    void followsTheScreens_data();
    void followsTheScreens();
};

void TestDisplayScreen::screenChoiceText()
{
    QCOMPARE(ScreenChoiceText(u"HDMI-1"_s, QSize(1920, 1080)), u"HDMI-1 — 1920 × 1080"_s);
}

// In the first two rows the main window stands on the other screen than the one named, so a result
// that merely followed the window would fail.
void TestDisplayScreen::screenOfAStoredName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QPoint>("mainWindowAt"); // none for a null point
    QTest::addColumn<QString>("screen");
    QTest::newRow("the projector by name") << u"HDMI-1"_s << QPoint(100, 100) << u"HDMI-1"_s;
    QTest::newRow("the laptop by name") << u"DP-0"_s << QPoint(1400, 100) << u"DP-0"_s;
    QTest::newRow("none: the main window's") << QString() << QPoint(1400, 100) << u"HDMI-1"_s;
    QTest::newRow("unplugged: the main window's") << u"DP-3"_s << QPoint(100, 100) << u"DP-0"_s;
    // QPoint() equals (0, 0), so a row cannot ask for a main window at the origin: that value
    // means none.
    QTest::newRow("no main window: the primary") << u"DP-3"_s << QPoint() << u"DP-0"_s;
}

void TestDisplayScreen::screenOfAStoredName()
{
    QFETCH(QString, stored);
    QFETCH(QPoint, mainWindowAt);
    QWidget main;
    main.resize(200, 100);
    main.move(mainWindowAt);
    main.show();
    QTRY_VERIFY(main.screen() != nullptr);
    // The widget is shown in every row; a null point only keeps it from being handed over.
    const QScreen* screen = DisplayScreenOf(stored, mainWindowAt.isNull() ? nullptr : &main);
    QVERIFY(screen != nullptr);
    QTEST(screen->name(), "screen");
}

// The expected units all equal width * 3 / 160 rounded down: 1280 gives 24, 1024 gives 19.2, so
// 19, and 1232 gives 23.1, so 23.
void TestDisplayScreen::displaySizeOn_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("unit");
    QTest::newRow("640 on the projector") << 0 << Projector << 640 << 12;
    QTest::newRow("1280 on the laptop") << 4 << Laptop << 1280 << 24;
    QTest::newRow("full width of the projector") << 5 << Projector << 1920 << 36;
    QTest::newRow("full width of the laptop") << 5 << Laptop << 1280 << 24;
    // Wider than the screen: laid out at its width, never reaching onto the next screen.
    QTest::newRow("1280 on a 1024 screen") << 4 << QRect(0, 0, 1024, 768) << 1024 << 19;
    // A panel 48 pixels wide leaves 1280 - 48 = 1232, and the area no longer starts at x = 0.
    QTest::newRow("1280 under a side panel") << 4 << QRect(48, 0, 1232, 800) << 1232 << 23;
}

void TestDisplayScreen::displaySizeOn()
{
    QFETCH(int, size);
    QFETCH(QRect, screen);
    // The same height goes into the layout and into the fit check at the end, so both speak of one
    // bar.
    const int bar = 70;
    const TScreenSize shown = DisplaySizeOn(size, screen, bar);
    QTEST(shown.Width, "width");
    QTEST(shown.DigitUnit, "unit");
    // The display and the bar under it fit the screen.
    QVERIFY(DisplayHeight(shown.DigitUnit, shown.GaugeHeight) + bar <= screen.height());
}

void TestDisplayScreen::runBarPlacesTheDisplay_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("size");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("display");
    QTest::newRow("1024 on the projector") << u"HDMI-1"_s << 2 << Projector << QSize(1024, 389);
    QTest::newRow("none: the main window's") << QString() << 2 << Laptop << QSize(1024, 389);
    QTest::newRow("unplugged: the main window's") << u"DP-3"_s << 2 << Laptop << QSize(1024, 389);
    QTest::newRow("full width of the projector")
        << u"HDMI-1"_s << 5 << Projector << QSize(1920, 731);
    QTest::newRow("full width of the laptop") << QString() << 5 << Laptop << QSize(1280, 489);
}

void TestDisplayScreen::runBarPlacesTheDisplay()
{
    QFETCH(QString, stored);
    QFETCH(int, size);
    QFETCH(QRect, screen);
    QFETCH(QSize, display);
    // An empty stored name leaves the DisplayScreen key in the settings with nothing after the
    // equals sign.
    TConfigFixture config(u"UserScreenSize=%1\nDisplayScreen=%2\n"_s.arg(size).arg(stored));
    TMain main(*Config);
    main.show();
    // Taken before the bar exists, because opening the bar hides the main window; the last
    // comparison shows that this did not move it.
    const QPoint mainPlace = main.pos();
    // The bar has the main window as parent and both live on the stack. Declared after it, the bar
    // is destroyed first and leaves its parent's children; the other way round, the parent would
    // delete a stack object.
    TNavigChrono bar(RunBarSettingsOf(*Config), &main);
    bar.show();
    QCOMPARE(bar.Display()->geometry(), QRect(screen.topLeft(), display));
    // At full width on the projector this is (1280, 0) + (0, 731) = (1280, 731).
    QCOMPARE(bar.pos(), screen.topLeft() + QPoint(0, display.height()));
    // The bar, frame and all, fits under the display.
    QVERIFY(bar.frameGeometry().bottom() <= screen.bottom());
    // Polled, since the window's screen may catch up only once events have run.
    QTRY_COMPARE(bar.Display()->screen()->geometry(), screen);
    QCOMPARE(main.pos(), mainPlace);
    bar.close();
}

void TestDisplayScreen::barPlaceUnderTheDisplaysFrame()
{
    // Pushed under a top panel 32 pixels high: the bar's frame starts on the next row.
    QCOMPARE(BarPlaceUnder(QRect(0, 32, 1280, 489)), QPoint(0, 521));
    QCOMPARE(BarPlaceUnder(QRect(1280, 0, 1920, 731)), QPoint(1280, 731));
    // The display fills rows 32 to 520, as QRect::bottom() is top + height - 1. A bar starting at
    // 520 would share a row with it; 521 is the first free one.
    QVERIFY(!QRect(BarPlaceUnder(QRect(0, 32, 1280, 489)), QSize(346, 70))
                 .intersects(QRect(0, 32, 1280, 489)));
}

void TestDisplayScreen::windowLeftOffEveryScreen_data()
{
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QPoint>("after");
    // QRect::center() rounds down to (639, 399) here. Less half the 300 x 200 window that is (489,
    // 299), and the added pixel gives (490, 300), which leaves equal margins on both sides.
    const QPoint laptopMiddle = Laptop.center() - QPoint(150, 100) + QPoint(1, 1);
    QTest::newRow("on the laptop: stays") << QPoint(100, 100) << QPoint(100, 100);
    QTest::newRow("on the projector: stays") << QPoint(1500, 200) << QPoint(1500, 200);
    QTest::newRow("where an unplugged screen was") << QPoint(3400, 200) << laptopMiddle;
    QTest::newRow("far above") << QPoint(100, -5000) << laptopMiddle;
}

void TestDisplayScreen::windowLeftOffEveryScreen()
{
    QFETCH(QPoint, place);
    QWidget window;
    // The expected middle is worked out for this size; change both together.
    window.resize(300, 200);
    window.move(place);
    BringOnScreen(&window);
    QTEST(window.frameGeometry().topLeft(), "after");
}

void TestDisplayScreen::followsTheScreens_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QPoint>("mainWindowAt");
    QTest::addColumn<QPoint>("mainWindowMovedTo");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("movedTo"); // empty: the display stays
    QTest::newRow("the main window's, which moves")
        << QString() << QPoint(100, 100) << QPoint(1400, 100) << u"DP-0"_s << u"HDMI-1"_s;
    QTest::newRow("unplugged: the main window's, which moves")
        << u"DP-3"_s << QPoint(1400, 100) << QPoint(100, 100) << u"HDMI-1"_s << u"DP-0"_s;
    QTest::newRow("the main window's, which stays")
        << QString() << QPoint(100, 100) << QPoint(300, 200) << u"DP-0"_s << QString();
    QTest::newRow("a chosen screen, whatever the main window does")
        << u"HDMI-1"_s << QPoint(100, 100) << QPoint(1400, 100) << u"HDMI-1"_s << QString();
}

// The display's screen is looked at again whenever a screen changes: it moves, once, only when
// the display belongs on another screen than before.
void TestDisplayScreen::followsTheScreens()
{
    QFETCH(QString, stored);
    QFETCH(QPoint, mainWindowAt);
    QFETCH(QPoint, mainWindowMovedTo);
    QFETCH(QString, movedTo);
    QWidget main;
    main.resize(200, 100);
    main.move(mainWindowAt);
    main.show();
    QTRY_VERIFY(main.screen() != nullptr);
    TDisplayScreen displayScreen(stored, &main, nullptr);
    displayScreen.Follow();
    QVERIFY(displayScreen.Screen() != nullptr);
    QTEST(displayScreen.Name(), "screen");
    QCOMPARE(displayScreen.Area(), displayScreen.Screen()->availableGeometry());
    // Set up after Follow(), so that only moves from here on are counted.
    QSignalSpy moved(&displayScreen, &TDisplayScreen::Moved);

    main.move(mainWindowMovedTo);
    // The signal below must find the main window already on its new screen, or the old one would
    // be looked up again.
    QTRY_VERIFY(main.screen()->geometry().contains(mainWindowMovedTo));
    // What the window system tells when a screen changes, as a projector plugged in does.
    QScreen* changed = QGuiApplication::primaryScreen();
    // The area sent is the unchanged one: the signal itself prompts the new look, not a different
    // value.
    emit changed->availableGeometryChanged(changed->availableGeometry());
    if (movedTo.isEmpty()) {
        // No signal can be waited for when nothing should happen, so a late move gets 50 ms to
        // show itself.
        QTest::qWait(50);
        QCOMPARE(moved.count(), 0);
        return;
    }
    QTRY_COMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).value<QScreen*>(), displayScreen.Screen());
    QCOMPARE(displayScreen.Name(), movedTo);
    QCOMPARE(displayScreen.Area(), displayScreen.Screen()->availableGeometry());
    // Nothing changed since: no second move.
    displayScreen.Check();
    QCOMPARE(moved.count(), 1);
}

int main(int argc, char** argv)
{
    // Declared before the application, so the directory is removed only after the application is
    // gone.
    QTemporaryDir screens;
    // The screens must be described before the application is built, as Qt loads its platform
    // plugin there. On failure the program ends with 1, since no expected place would hold on
    // other screens.
    if (!UseOffscreenScreens(screens, {{u"DP-0"_s, Laptop}, {u"HDMI-1"_s, Projector}}))
        return 1;
    TVarduleApp app(argc, argv);
    TestDisplayScreen test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_uDisplayScreen.moc"
