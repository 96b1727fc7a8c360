// Shows the display window on a real X server and checks what the server makes of it.
#include "DisplayFixture.h"
#include "RunTool.h"
#include "uBoxNumber.h"
#include "uChronoMessages.h"
#include "uDisplayPalette.h"
#include "uWatchChrono.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {
int Field(const QString& text, const QString& name)
{
    const QRegularExpression pattern(QRegularExpression::escape(name) + u":\\s*(-?\\d+)"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

quint64 FocusedWindow()
{
    return Run(u"xdotool"_s, {u"getwindowfocus"_s}).trimmed().toULongLong();
}

// Counts the mouse buttons released over a window: a click made with xdotool has reached the
// program once its release has.
class TReleaseCounter : public QObject
{
public:
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            ++Count;
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

class TestWatchChronoX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shownOnTop_data();
    void shownOnTop();
};

void TestWatchChronoX11::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
}

void TestWatchChronoX11::shownOnTop_data()
{
    QTest::addColumn<int>("screenSize");
    QTest::addColumn<QSize>("size");
    QTest::newRow("640") << 0 << QSize(640, 247);
    QTest::newRow("1280") << 4 << QSize(1280, 489);
}

// With the run control bar active, the display appears at the top-left corner above the other
// windows, leaves the keyboard with the bar, and a click on it changes nothing.
void TestWatchChronoX11::shownOnTop()
{
    QFETCH(int, screenSize);
    QFETCH(QSize, size);

    QWidget bar;
    bar.setWindowTitle(u"Barre"_s);
    bar.setGeometry(200, 600, 300, 120);
    bar.show();
    bar.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&bar));

    TWatchChrono watch(&bar, ScreenSizeAt(screenSize),
                       DisplayRun(TCountDirection::Down, 1 * 3600 + 23 * 60 + 45));
    watch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&watch));
    const QString id = QString::number(watch.winId());

    // Exposed, the window may still be on its way to its place: the window manager moves it
    // there as it takes it in.
    QString info;
    const auto placed = [&] {
        info = QString::fromLocal8Bit(Run(u"xwininfo"_s, {u"-id"_s, id}));
        return info.contains(u"Map State: IsViewable"_s) &&
               Field(info, u"Absolute upper-left X"_s) == 0 &&
               Field(info, u"Absolute upper-left Y"_s) == 0;
    };
    QTRY_VERIFY2(placed(), qPrintable(info));
    QCOMPARE(Field(info, u"Absolute upper-left X"_s), 0);
    QCOMPARE(Field(info, u"Absolute upper-left Y"_s), 0);
    QCOMPARE(Field(info, u"Width"_s), size.width());
    QCOMPARE(Field(info, u"Height"_s), size.height());
    QVERIFY2(info.contains(u"Map State: IsViewable"_s), qPrintable(info));

    const QString state =
        QString::fromLocal8Bit(Run(u"xprop"_s, {u"-id"_s, id, u"_NET_WM_STATE"_s, u"WM_HINTS"_s}));
    QVERIFY2(state.contains(u"_NET_WM_STATE_ABOVE"_s), qPrintable(state));
    QVERIFY2(state.contains(u"Client accepts input or input focus: False"_s), qPrintable(state));

    const quint64 barId = bar.winId();
    QCOMPARE(FocusedWindow(), barId);
    QCOMPARE(QGuiApplication::focusWindow(), bar.windowHandle());

    // A click in the middle of the digits. The window manager takes or leaves the focus as the
    // press comes, before it lets the program have it.
    TReleaseCounter clicks;
    watch.windowHandle()->installEventFilter(&clicks);
    Run(u"xdotool"_s, {u"mousemove"_s, QString::number(size.width() / 2),
                       QString::number(size.height() / 3), u"click"_s, u"1"_s});
    QTRY_COMPARE(clicks.Count, 1);
    QCOMPARE(FocusedWindow(), barId);
    QVERIFY(bar.isActiveWindow());
    QVERIFY(!watch.isActiveWindow());
    QCOMPARE(watch.Digits(1)->CurrentNumber(), 1);

    // What reached the screen: the real frame buffer of the X server.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    screen.save(u"watchchrono-%1.png"_s.arg(size.width()));
    const QRect square = watch.Layout().ColonSquare(1, 1).translated(1, 1);
    QCOMPARE(PixelAt(screen, square.center().x(), square.center().y()), 0xFFFF0000u);
    const QRect hoursTens = watch.Digits(0)->geometry();
    const int u = watch.Layout().Unit;
    QCOMPARE(PixelAt(screen, hoursTens.left() + 4 * u, hoursTens.top() + u), 0xFF00FF00u);
    QCOMPARE(PixelAt(screen, hoursTens.left() + 4 * u, hoursTens.top() + 8 * u), 0xFF000000u);
    QCOMPARE(PixelAt(screen, size.width() - 1, 0), DisplayPalette::Margin().rgb());

    // A minute of seconds, each drawing only what changed: the X server ends up with exactly
    // the display drawn whole.
    for (int k = 1; k <= 60; ++k) {
        watch.Receive(TChronoMessage(WM_CHRONO_PROGRESS, TProgress{quint32(k)}));
        watch.Receive(TChronoMessage(WM_CHRONO_DIGIT,
                                     TDigitShown{quint8(5), quint8((5 + 10 - k % 10) % 10)}));
        if (k % 10 == 0)
            watch.Receive(TChronoMessage(WM_CHRONO_DIGIT,
                                         TDigitShown{quint8(4), quint8((4 + 6 - k / 10) % 6)}));
    }
    const QImage whole = DrawnWhole(watch);
    const auto onScreen = [&size] {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, 0, 0, size.width(), size.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // The last repaints reach the server as the event loop runs.
    QTRY_COMPARE(onScreen(), whole);
}

QTEST_MAIN(TestWatchChronoX11)
#include "tst_uWatchChronoX11.moc"
