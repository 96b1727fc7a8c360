// The real Vardule on a real X server with two monitors, a laptop's and a projector's (Xorg with
// the dummy video driver and RandR outputs, openbox as the window manager): the display on the
// projector chosen in the settings, at its origin and full width, the run bar under it, the
// screen saver held off while it is up; the projector's cable pulled during a run and plugged in
// again, the time read off the screen all along; the main window, left on the projector, back on
// the laptop's screen when the stopwatch closes after the cable is pulled.
#include "DesktopTool.h"
#include "SettingsFile.h"
#include "ShownTime.h"
#include "XorgDummyServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Xlib's macros last, after every Qt header.
#include "XScreenSaverState.h"

namespace {

XorgDummyServer* GXorg = nullptr;
QString GXorgWhy;

const QRect Laptop(0, 0, 1280, 800);
const QRect Projector(1280, 0, 1920, 1080);

// Spots of the main window's and of the run bar's client areas.
constexpr QPoint BtnShowChrono{25 + 52, 240 + 13};
constexpr QPoint BtnRun{19, 19};
constexpr QPoint BtnPause{40 + 19, 19};
constexpr QPoint BtnQuit{120 + 19, 19};

bool Xrandr(const QStringList& arguments)
{
    return GXorg->Run(u"xrandr"_s, arguments);
}

// The projector's mode, which the dummy driver does not offer by itself.
bool AddProjectorMode()
{
    return Xrandr({u"--newmode"_s, u"1920x1080_projector"_s, u"173.00"_s, u"1920"_s, u"2048"_s,
                   u"2248"_s, u"2576"_s, u"1080"_s, u"1083"_s, u"1088"_s, u"1120"_s, u"-hsync"_s,
                   u"+vsync"_s}) &&
           Xrandr({u"--addmode"_s, u"DUMMY1"_s, u"1920x1080_projector"_s});
}

bool PlugProjector()
{
    return Xrandr({u"--output"_s, u"DUMMY0"_s, u"--mode"_s, u"1280x800"_s, u"--pos"_s, u"0x0"_s,
                   u"--primary"_s, u"--output"_s, u"DUMMY1"_s, u"--mode"_s,
                   u"1920x1080_projector"_s, u"--pos"_s, u"1280x0"_s});
}

bool UnplugProjector()
{
    return Xrandr({u"--output"_s, u"DUMMY1"_s, u"--off"_s});
}

// The run's time as the display shows it, checked against the test's own clock (milliseconds).
// The run started while the test clicked Run, between runStart and runEnd; the shot was taken
// between shotStart and shotEnd. On a busy machine the click and the shot each take a while:
// counted from before the click to after the shot, an up-to-date display looked two seconds
// behind. A second turns on the display a moment after it has passed: one second of slack
// below.
QString ShownTimeProblem(int shown, qint64 runStart, qint64 runEnd, qint64 shotStart,
                         qint64 shotEnd)
{
    const qint64 least = (shotStart - runEnd) / 1000 - 1;
    const qint64 most = (shotEnd - runStart) / 1000;
    if (shown >= least && shown <= most)
        return QString();
    return u"shown %1 s, when the run had gone %2 to %3 s"_s.arg(shown)
        .arg(double(shotStart - runEnd) / 1000, 0, 'f', 2)
        .arg(double(shotEnd - runStart) / 1000, 0, 'f', 2);
}

} // namespace

class TestVarduleScreensE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void fullWidthOnTheProjectorAcrossAnUnplug();

private:
    void Start(const QByteArray& settings);

    QTemporaryDir FConfig;
    QTemporaryDir FRuntime;
    std::unique_ptr<QProcess> FWindowManager;
    std::unique_ptr<QProcess> FVardule;
};

void TestVarduleScreensE2E::initTestCase()
{
    if (GXorg == nullptr)
        QSKIP(qPrintable(GXorgWhy));
    QVERIFY(AddProjectorMode());
    QVERIFY(PlugProjector());
    // The server is the test's: every tool and Vardule itself talk to it.
    qputenv("DISPLAY", GXorg->Display().toLocal8Bit());
    FWindowManager = std::make_unique<QProcess>();
    // Its messages go to the test's log, where a failure can be read with them, rather than to a
    // pipe that nothing reads while the test waits for a window.
    FWindowManager->setProcessChannelMode(QProcess::ForwardedChannels);
    FWindowManager->start(u"openbox"_s, {u"--sm-disable"_s});
    QVERIFY(FWindowManager->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!Property({}, u"_NET_SUPPORTING_WM_CHECK"_s).isEmpty(), 10000);
}

void TestVarduleScreensE2E::cleanupTestCase()
{
    if (FWindowManager) {
        FWindowManager->terminate();
        FWindowManager->waitForFinished(5000);
    }
}

void TestVarduleScreensE2E::cleanup()
{
    if (FVardule && FVardule->state() != QProcess::NotRunning) {
        FVardule->kill();
        FVardule->waitForFinished();
    }
    FVardule.reset();
    PlugProjector();
}

void TestVarduleScreensE2E::Start(const QByteArray& settings)
{
    const QString file = SettingsFileIn(FConfig.path());
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QFile stored(file);
    QVERIFY(stored.open(QIODevice::WriteOnly));
    stored.write("[General]\n" + settings);
    stored.close();

    FVardule = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, FConfig.path());
    // A session of its own: a Vardule another test left on the other X server must not take
    // this start for a second one.
    environment.insert(u"XDG_RUNTIME_DIR"_s, FRuntime.path());
    environment.remove(u"QT_QPA_PLATFORM"_s);
    FVardule->setProcessEnvironment(environment);
    FVardule->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FVardule->start(QStringLiteral(VARDULE_BINARY), QStringList());
    QVERIFY(FVardule->waitForStarted());
}

void TestVarduleScreensE2E::fullWidthOnTheProjectorAcrossAnUnplug()
{
    // Counting up for ten minutes, the display filling the projector.
    Start("TotalTime=600\nTypeInc=0\nUserScreenSize=5\nDisplayScreen=DUMMY1\n");
    const QString main = WaitForWindow(u"Vardule 4.2"_s);
    QVERIFY2(!main.isEmpty(),
             QByteArray(WithOutcome("the main window did not show", *FVardule) + "; " +
                        WithOutcome("openbox", *FWindowManager) + NamedWindows())
                 .constData());
    QVERIFY(Laptop.contains(Frame(main)));
    // The teacher has put the main window on the projector too.
    Xdotool({u"windowmove"_s, main, u"1500"_s, u"200"_s});
    QTRY_COMPARE(Frame(main).topLeft(), QPoint(1500, 200));

    XScreenSaverState saver(GXorg->Display());
    QVERIFY(saver.IsOpen());
    saver.Arm(2);
    QTRY_VERIFY_WITH_TIMEOUT(saver.IsOn(), 6000); // the saver works with no display open

    Click(main, BtnShowChrono.x(), BtnShowChrono.y());
    const QString bar = WaitForWindow(u"Vardule 4.2 - Dialogue de visualisation"_s);
    QVERIFY2(!bar.isEmpty(), "the run bar did not show");
    const QString display = WaitForWindow(u"WatchChrono"_s);
    QVERIFY2(!display.isEmpty(), "the display did not show");

    // At the projector's origin, its whole width; the bar right under it, on the projector.
    QTRY_COMPARE(Geometry(display).topLeft(), Projector.topLeft());
    QRect shown = Geometry(display);
    QCOMPARE(shown.width(), Projector.width());
    QCOMPARE(Frame(display), shown); // no border
    QTRY_COMPARE(Frame(bar).topLeft(), QPoint(Projector.left(), shown.bottom() + 1));
    QVERIFY(Projector.contains(Frame(bar)));
    QCOMPARE(ShownSeconds(Shot(shown)), 0);

    // Held off while the display is up, whatever the idle time.
    saver.Arm(2);
    QTest::qWait(3500); // longer than the saver's two idle seconds
    QVERIFY2(!saver.IsOn(), "the screen saver came on over the display");

    QElapsedTimer clock;
    clock.start();
    Click(bar, BtnRun.x(), BtnRun.y());
    const qint64 runEnd = clock.elapsed(); // the run started in [0, runEnd]
    // The time shown now, and what it may be.
    const auto checkShownTime = [&](const QRect& where) {
        const qint64 shotStart = clock.elapsed();
        const int shownNow = ShownSeconds(Shot(where));
        return ShownTimeProblem(shownNow, 0, runEnd, shotStart, clock.elapsed());
    };
    QTest::qWait(2500); // two seconds of the run and more
    const int early = ShownSeconds(Shot(shown));
    QVERIFY2(early >= 1 && early <= 3, qPrintable(QString::number(early)));

    // The cable pulled: display and bar on the laptop's screen, as wide as it, the run going on.
    QVERIFY(UnplugProjector());
    QTRY_COMPARE_WITH_TIMEOUT(Geometry(display).topLeft(), Laptop.topLeft(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Geometry(display).width(), Laptop.width(), 10000);
    shown = Geometry(display);
    QTRY_COMPARE(Frame(bar).topLeft(), QPoint(0, shown.bottom() + 1));
    QVERIFY(Laptop.contains(Frame(bar)));
    QTest::qWait(1500); // the run counts on, over a second and more
    QString problem = checkShownTime(shown);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // Plugged in again: back on the projector, the time still right.
    QVERIFY(PlugProjector());
    QTRY_COMPARE_WITH_TIMEOUT(Geometry(display).topLeft(), Projector.topLeft(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Geometry(display).width(), Projector.width(), 10000);
    shown = Geometry(display);
    QTRY_COMPARE(Frame(bar).topLeft(), QPoint(Projector.left(), shown.bottom() + 1));
    QTest::qWait(1500); // the run counts on, over a second and more
    problem = checkShownTime(shown);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // The cable pulled again, the run paused and the stopwatch closed: the main window, which
    // was on the projector, comes back on the laptop's screen; the saver works again.
    QVERIFY(UnplugProjector());
    QTRY_COMPARE_WITH_TIMEOUT(Geometry(display).topLeft(), Laptop.topLeft(), 10000);
    QTRY_COMPARE(Frame(bar).topLeft(), QPoint(0, Geometry(display).bottom() + 1));
    Click(bar, BtnPause.x(), BtnPause.y());
    Click(bar, BtnQuit.x(), BtnQuit.y());
    QVERIFY(WaitUntilGone(display));
    const QString again = WaitForWindow(u"Vardule 4.2"_s);
    QVERIFY(!again.isEmpty());
    QTRY_VERIFY(Laptop.contains(Frame(again)));
    saver.Arm(2);
    QTRY_VERIFY_WITH_TIMEOUT(saver.IsOn(), 6000);
    Keys(again, {u"Escape"_s});
    QVERIFY(FVardule->waitForFinished(15000));
    QCOMPARE(FVardule->exitCode(), 0);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    XorgDummyServer xorg;
    if (xorg.Start(&GXorgWhy))
        GXorg = &xorg;
    TestVarduleScreensE2E test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_vardule_screens_e2e.moc"
