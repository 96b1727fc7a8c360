// Vardule on a teacher's real desktop (the one DESKTOP names: openbox, Xfce with its top panel,
// GNOME Shell on Wayland with Xwayland), started as the desktop starts it, with no platform
// chosen: the strip at the top of the usable area, above every window and taking no focus, the
// run bar right under the strip's real frame, a window opened over the run and closed, the keys
// working again without a click, the end-of-run box, a second start from the menu ending the
// desktop's launch feedback, and the main window back at its place after closing; then a run's
// last minutes and its overtime, seen on the strip and heard.
#include "CueRecording.h"
#include "DesktopTool.h"
#include "SettingsFile.h"
#include "ShownTime.h"
#include "uWindowSetting.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <X11/Xlib.h>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr QPoint BtnShowChrono{25 + 52, 240 + 13};
constexpr QPoint BtnQuit{120 + 19, 19};
// Where the teacher left the main window.
constexpr QPoint MainPlace{120, 200};

// The usable area the window manager announces (_NET_WORKAREA of the first desktop); the whole
// screen when it announces none (KWin on Wayland).
QRect WorkArea()
{
    const QStringList values = Property({}, u"_NET_WORKAREA"_s).split(u", "_s);
    if (values.size() < 4) {
        QRect screen;
        for (const QByteArray& raw : Run(u"xwininfo"_s, {u"-root"_s}).split('\n')) {
            const QByteArray line = raw.trimmed();
            const int value = line.mid(line.lastIndexOf(' ') + 1).toInt();
            if (line.startsWith("Width:"))
                screen.setWidth(value);
            else if (line.startsWith("Height:"))
                screen.setHeight(value);
        }
        return screen;
    }
    return {values.at(0).toInt(), values.at(1).toInt(), values.at(2).toInt(), values.at(3).toInt()};
}

// The window that has the keyboard, as xdotool names it.
QString Focused()
{
    return QString::fromLatin1(Xdotool({u"getwindowfocus"_s}, TToolFailure::Quiet).trimmed());
}

// Listens on the root window for the startup-notification messages of the X server, as a
// desktop's launcher does, and gathers them whole.
class TStartupListener
{
public:
    TStartupListener() : FDisplay(XOpenDisplay(nullptr))
    {
        if (FDisplay == nullptr)
            return;
        FBegin = XInternAtom(FDisplay, "_NET_STARTUP_INFO_BEGIN", False);
        FMore = XInternAtom(FDisplay, "_NET_STARTUP_INFO", False);
        XSelectInput(FDisplay, DefaultRootWindow(FDisplay), PropertyChangeMask);
        XSync(FDisplay, False);
    }
    ~TStartupListener()
    {
        if (FDisplay != nullptr)
            XCloseDisplay(FDisplay);
    }
    TStartupListener(const TStartupListener&) = delete;
    TStartupListener& operator=(const TStartupListener&) = delete;

    // The messages received within `timeoutMs`, once one reads `wanted`.
    QStringList WaitFor(const QString& wanted, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (FDisplay != nullptr && clock.elapsed() < timeoutMs && !FMessages.contains(wanted)) {
            while (XPending(FDisplay) > 0) {
                XEvent event;
                XNextEvent(FDisplay, &event);
                if (event.type != ClientMessage || event.xclient.format != 8)
                    continue;
                if (event.xclient.message_type == FBegin)
                    FPartial.clear();
                else if (event.xclient.message_type != FMore)
                    continue;
                const char* bytes = event.xclient.data.b;
                const size_t length = strnlen(bytes, 20);
                FPartial.append(bytes, qsizetype(length));
                if (length < 20) {
                    FMessages << QString::fromUtf8(FPartial);
                    FPartial.clear();
                }
            }
            QThread::msleep(20);
        }
        return FMessages;
    }

private:
    Display* FDisplay;
    Atom FBegin = None;
    Atom FMore = None;
    QByteArray FPartial;
    QStringList FMessages;
};

} // namespace

class TestVarduleDesktopE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void stripBarKeysAndPlace();
    void lastMinutesAndOvertime();

private:
    QString KeyFile() const { return SettingsFileIn(FConfig.path()); }
    std::unique_ptr<QProcess> Launch(const QByteArray& startupId = {});

    QString FDesktop;
    QTemporaryDir FConfig;
    std::unique_ptr<QProcess> FVardule;
    std::unique_ptr<QProcess> FOther;
};

void TestVarduleDesktopE2E::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs a desktop (ctest starts it)");
    FDesktop = qEnvironmentVariable("VARDULE_DESKTOP", u"openbox"_s);
    qInfo("desktop: %s", qPrintable(FDesktop));
}

void TestVarduleDesktopE2E::cleanup()
{
    for (auto* process : {&FVardule, &FOther}) {
        if (*process && (*process)->state() != QProcess::NotRunning) {
            (*process)->kill();
            (*process)->waitForFinished();
        }
        process->reset();
    }
}

std::unique_ptr<QProcess> TestVarduleDesktopE2E::Launch(const QByteArray& startupId)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, FConfig.path());
    // As the desktop starts it: Vardule chooses its platform itself.
    environment.remove(u"QT_QPA_PLATFORM"_s);
    if (!startupId.isEmpty())
        environment.insert(u"DESKTOP_STARTUP_ID"_s, QString::fromLatin1(startupId));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral(VARDULE_BINARY), QStringList());
    return process;
}

void TestVarduleDesktopE2E::stripBarKeysAndPlace()
{
    QVERIFY(QDir().mkpath(QFileInfo(KeyFile()).path()));
    {
        QFile file(KeyFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A run of 4 seconds, the strip 1280 pixels wide.
        file.write("[General]\nTotalTime=4\nUserScreenSize=4\n");
    }
    FVardule = Launch();
    QVERIFY(FVardule->waitForStarted());
    // Found on the X server: on a Wayland session too, Vardule went through Xwayland.
    const QString main = WaitForWindow(u"Vardule 4.2"_s, 20000);
    QVERIFY2(!main.isEmpty(), "the main window did not show on the X server");
    // Moved once the window manager has taken the window in (framed and placed it), so that
    // its own placement does not follow the move.
    QTRY_VERIFY_WITH_TIMEOUT(!Property(main, u"_NET_FRAME_EXTENTS"_s).isEmpty(), 5000);
    Xdotool(
        {u"windowmove"_s, main, QString::number(MainPlace.x()), QString::number(MainPlace.y())});
    QTRY_COMPARE_WITH_TIMEOUT(Frame(main).topLeft(), MainPlace, 5000);

    // The stopwatch: the strip at the top of the usable area, the bar right under its frame.
    Click(main, BtnShowChrono.x(), BtnShowChrono.y());
    const QString bar = WaitForWindow(u"Vardule 4.2 - Dialogue de visualisation"_s);
    const QString strip = WaitForWindow(u"WatchChrono"_s);
    QVERIFY2(!bar.isEmpty() && !strip.isEmpty(), "the stopwatch did not open");
    const QRect usable = WorkArea();
    QVERIFY2(!usable.isEmpty(), "the window manager announces no work area");
    QTRY_COMPARE_WITH_TIMEOUT(Frame(strip).topLeft(), usable.topLeft(), 5000);
    QVERIFY(Frame(strip).width() <= usable.width());
    QTRY_COMPARE_WITH_TIMEOUT(Frame(bar).topLeft(), Frame(strip).bottomLeft() + QPoint(0, 1), 5000);
    QVERIFY(!Frame(bar).intersects(Frame(strip)));
    qInfo("work area %d,%d %dx%d; strip %d,%d %dx%d; bar frame at %d,%d", usable.x(), usable.y(),
          usable.width(), usable.height(), Frame(strip).x(), Frame(strip).y(), Frame(strip).width(),
          Frame(strip).height(), Frame(bar).x(), Frame(bar).y());

    // Above the others, and the strip takes no focus: a click on it leaves the keyboard where
    // it was.
    QVERIFY(Property(strip, u"_NET_WM_STATE"_s).contains(u"_NET_WM_STATE_ABOVE"_s));
    QVERIFY(Property(bar, u"_NET_WM_STATE"_s).contains(u"_NET_WM_STATE_ABOVE"_s));
    // (The bar picked as from the task list: under Xwayland, GNOME sees no click made through
    // the X server.)
    Xdotool({u"windowactivate"_s, u"--sync"_s, bar}, TToolFailure::Quiet);
    QTRY_COMPARE_WITH_TIMEOUT(Focused(), bar, 3000);
    QVERIFY(Run(u"xprop"_s, {u"-id"_s, strip, u"WM_HINTS"_s})
                .contains("Client accepts input or input focus: False"));
    Click(strip, 200, 100);
    // Nothing shows that a click was left alone: the window manager has had the time to act.
    QThread::msleep(300);
    QCOMPARE(Focused(), bar);

    // Another program's window over the run: it stays under the strip and the bar; once it
    // closes, the keys work again without a click.
    FOther = std::make_unique<QProcess>();
    FOther->start(u"xmessage"_s, {u"-geometry"_s, u"+40+40"_s, u"-title"_s, u"Autre"_s,
                                  u"Un autre programme, ouvert pendant le chronométrage"_s});
    const QString other = WaitForWindow(u"Autre"_s);
    QVERIFY2(!other.isEmpty(), "the other program did not show");
    Xdotool({u"windowactivate"_s, u"--sync"_s, other}, TToolFailure::Quiet);
    QTRY_COMPARE_WITH_TIMEOUT(Focused(), other, 3000);
    QCOMPARE(CoveredBy(strip), QStringList());
    QCOMPARE(CoveredBy(bar), QStringList());
    FOther->terminate();
    QVERIFY(FOther->waitForFinished(5000));
    QVERIFY(WaitUntilGone(other));
    QTRY_COMPARE_WITH_TIMEOUT(Focused(), bar, 3000);

    // A second start from the desktop's menu while the run is open: the running Vardule ends
    // the launch's feedback; the second goes away.
    {
        TStartupListener listener;
        auto second = Launch("vardule-e2e-second_TIME0");
        QVERIFY(second->waitForFinished(15000));
        QCOMPARE(second->exitCode(), 0);
        const QStringList heard = listener.WaitFor(u"remove: ID=vardule-e2e-second_TIME0"_s, 5000);
        QVERIFY2(heard.contains(u"remove: ID=vardule-e2e-second_TIME0"_s),
                 qPrintable(heard.join(u" | "_s)));
    }

    // B switches the beeps on, Space runs: to the end of the run, and its box.
    KeysToDesktop({u"b"_s, u"space"_s});
    const QString box = WaitForWindow(u"Information"_s, 10000);
    QVERIFY2(!box.isEmpty(), "Space did not run the stopwatch to its end");
    qInfo("end box at %d,%d %dx%d", Frame(box).x(), Frame(box).y(), Frame(box).width(),
          Frame(box).height());
    QVERIFY(!Frame(box).intersects(Frame(strip)));
    QCOMPARE(CoveredBy(box), QStringList());
    Keys(box, {u"Return"_s});
    QVERIFY(WaitUntilGone(box));

    // Quit: the main window comes back where the teacher left it; closing keeps that place.
    Click(bar, BtnQuit.x(), BtnQuit.y());
    QVERIFY(WaitUntilGone(bar));
    const QString back = WaitForWindow(u"Vardule 4.2"_s);
    QVERIFY2(!back.isEmpty(), Run(u"xwininfo"_s, {u"-id"_s, main}).constData());
    QTRY_COMPARE_WITH_TIMEOUT(Frame(back).topLeft(), MainPlace, 5000);
    Keys(back, {u"Escape"_s});
    QVERIFY(FVardule->waitForFinished(15000));
    QCOMPARE(FVardule->exitCode(), 0);
    QSettings stored(KeyFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(u"BeepActive"_s).toBool(), true);
    const TWindowSettingRec place =
        TWindowSettingRec::Decode(stored.value(u"MainWindow"_s).toByteArray());
    QCOMPARE(QPoint(place.Left, place.Top), MainPlace);
}

// A run of 61 s with a one-minute warning, counting the overtime: the warning cue and the amber
// digits at its first second; a minute less ends the run at the next second, with the final
// sound and red digits counting past the end, and no box; Enter makes the run ready again.
void TestVarduleDesktopE2E::lastMinutesAndOvertime()
{
    QVERIFY(QDir().mkpath(QFileInfo(KeyFile()).path()));
    {
        QFile file(KeyFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // No flash at the end: the digits stay lit for the readings.
        file.write("[General]\nTotalTime=61\nTypeInc=1\nWarningTime=60\nEndMode=1\nEndFlash=0\n"
                   "UserScreenSize=4\n");
    }
    FVardule = Launch();
    QVERIFY(FVardule->waitForStarted());
    const QString main = WaitForWindow(u"Vardule 4.2"_s, 20000);
    QVERIFY2(!main.isEmpty(), "the main window did not show on the X server");
    Click(main, BtnShowChrono.x(), BtnShowChrono.y());
    const QString bar = WaitForWindow(u"Vardule 4.2 - Dialogue de visualisation"_s);
    const QString strip = WaitForWindow(u"WatchChrono"_s);
    QVERIFY2(!bar.isEmpty() && !strip.isEmpty(), "the stopwatch did not open");
    Xdotool({u"windowactivate"_s, u"--sync"_s, bar}, TToolFailure::Quiet);
    QTRY_COMPARE_WITH_TIMEOUT(Focused(), bar, 3000);
    // The strip read from its own window: Xwayland keeps no picture of the whole screen.
    const auto shot = [&strip] { return ShotOf(strip); };
    QTRY_COMPARE(ShownSeconds(shot()), 61);

    TCueRecorder recorder;
    QVERIFY2(recorder.Start(), "no recording from the test sound server");
    KeysToDesktop({u"space"_s});
    const double runAt = SteadySeconds();
    // Waited with the events taken in: the recorder reads as it goes.
    QTest::qWait(1600);
    QImage picture = shot();
    QCOMPARE(ShownColour(picture), TDigitColour::Amber);
    QCOMPARE(ShownSeconds(picture), 60);

    // Halfway through a second, so that the second it lands in is not in doubt.
    QTest::qWait(int(std::max(0.0, 2.5 - (SteadySeconds() - runAt)) * 1000));
    KeysToDesktop({u"minus"_s});
    const double lessAt = SteadySeconds() - runAt;
    QTRY_COMPARE_WITH_TIMEOUT(ShownColour(shot()), TDigitColour::Red, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(ShownSeconds(shot()), 2, 5000);
    QCOMPARE(ShownColour(shot()), TDigitColour::Red);
    QVERIFY(Xdotool({u"search"_s, u"--name"_s, u"^Information$"_s}, TToolFailure::Quiet)
                .trimmed()
                .isEmpty());

    const THeardCues heardCues = CuesHeardAfter(recorder, recorder.Stop(), runAt);
    const std::vector<double>& cues = heardCues.Seconds;
    const QString& heard = heardCues.Text;
    qInfo("'-' at %.3f s; cues heard at (s after Space):%s", lessAt, qPrintable(heard));
    // The warning at the first second; the end at the second after the minute less.
    QCOMPARE(cues.size(), size_t(2));
    QVERIFY2(std::abs(cues[0] - 1) <= 0.2, qPrintable(heard));
    QVERIFY2(std::abs(cues[1] - (std::floor(lessAt) + 1)) <= 0.2, qPrintable(heard));

    KeysToDesktop({u"Return"_s});
    QTRY_COMPARE_WITH_TIMEOUT(ShownSeconds(shot()), 61, 5000);
    QCOMPARE(ShownColour(shot()), TDigitColour::Lime);

    Click(bar, BtnQuit.x(), BtnQuit.y());
    QVERIFY(WaitUntilGone(bar));
    Keys(WaitForWindow(u"Vardule 4.2"_s), {u"Escape"_s});
    QVERIFY(FVardule->waitForFinished(15000));
    QCOMPARE(FVardule->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestVarduleDesktopE2E)
#include "tst_vardule_desktop_e2e.moc"
