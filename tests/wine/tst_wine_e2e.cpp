// The Windows build under Wine, on the test X server (openbox) and sound server: the installer
// made by scripts/windows installed silently into a Wine prefix of this build folder, both
// programs started from where it put them, a 10-second count-down with a beep every 5 s heard
// through Wine's PulseAudio driver and read off the screen, the settings in Wine's registry and
// read back, and the silent uninstall.
#include "CueRecording.h"
#include "ShownTime.h"
#include "VarduleUnderTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString Prefix = QStringLiteral(VARDULE_WINE_PREFIX);
const QString InstallDir = Prefix + u"/drive_c/Program Files/Norvane/Vardule"_s;
const QString StartMenu =
    Prefix + u"/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vardule"_s;
const QString SettingsKey = u"HKCU\\Software\\Norvane\\Vardule\\4"_s;
const QString UninstallKey =
    u"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvane Vardule"_s;
const QString VarduleExe = u"C:\\Program Files\\Norvane\\Vardule\\Vardule.exe"_s;
const QString VavedavExe = u"C:\\Program Files\\Norvane\\Vardule\\vavedav.exe"_s;
const QString VavedavTitle = u"     Heures                   Minutes                  Secondes"_s;

constexpr int Total = 10;
constexpr int Interval = 5;
// How far from its second a cue may start: Wine's PulseAudio driver queues more than Qt's own
// output on Linux does.
constexpr double CueTolerance = 0.3;

QProcessEnvironment WineEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"WINEPREFIX"_s, Prefix);
    environment.insert(u"WINEDEBUG"_s, u"-all"_s);
    // No Mono or Gecko to offer: the programs need neither.
    environment.insert(u"WINEDLLOVERRIDES"_s, u"mscoree,mshtml="_s);
    return environment;
}

// Runs a Wine command to its end; its exit status and output.
TCall Wine(const QStringList& arguments, int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(WineEnvironment());
    process.start(QStringLiteral(VARDULE_WINE), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The value of `name` under `key` as reg prints it ("0xa", "Norvane"); empty when absent.
QString RegValue(const QString& key, const QString& name)
{
    const TCall query = Wine({u"reg"_s, u"query"_s, key, u"/v"_s, name});
    for (const QString& line : query.Out.split(u'\n')) {
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() >= 3 && fields[0] == name)
            return fields.mid(2).join(u' ');
    }
    return {};
}

bool SetDword(const QString& name, int value)
{
    return Wine({u"reg"_s, u"add"_s, SettingsKey, u"/v"_s, name, u"/t"_s, u"REG_DWORD"_s, u"/d"_s,
                 QString::number(value), u"/f"_s})
               .Status == 0;
}

// A program of the installation, started under Wine and ended at the end of the test.
class TWineProgram
{
public:
    explicit TWineProgram(const QString& exe)
    {
        FProcess.setProcessEnvironment(WineEnvironment());
        FProcess.start(QStringLiteral(VARDULE_WINE), {exe});
    }
    ~TWineProgram()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    TWineProgram(const TWineProgram&) = delete;
    TWineProgram& operator=(const TWineProgram&) = delete;

    // The exit status once it has ended by itself; -1 when it does not end in time.
    int Finish(int timeoutMs = 15000)
    {
        if (!FProcess.waitForFinished(timeoutMs))
            return -1;
        return FProcess.exitCode();
    }

private:
    QProcess FProcess;
};

// Ends this prefix's server, and with it every Windows program still running in it.
void EndWineServer()
{
    QProcess server;
    server.setProcessEnvironment(WineEnvironment());
    server.start(QStringLiteral(VARDULE_WINESERVER), {u"-k"_s});
    server.waitForFinished(30000);
}

void WaitUntil(const QElapsedTimer& clock, double seconds)
{
    const qint64 left = qint64(seconds * 1000) - clock.elapsed();
    if (left > 0)
        QTest::qWait(int(left));
}

} // namespace

class TestWineE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void installs_data();
    void installs();
    void vavedavShowsItsWindow();
    void countDownEndsOnTimeWithItsSounds();
    void settingsGoToTheRegistryAndBack();
    void uninstallsKeepingTheSettings();
};

void TestWineE2E::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the test X server (ctest starts it)");
    QVERIFY2(QFileInfo::exists(QStringLiteral(VARDULE_SETUP)),
             "no installer: scripts/windows makes it");
    // A prefix of its own each time: nothing left from an earlier run.
    EndWineServer();
    QDir(Prefix).removeRecursively();
    QCOMPARE(Wine({u"wineboot"_s, u"-i"_s}, 120000).Status, 0);
    QCOMPARE(Wine({QStringLiteral(VARDULE_SETUP), u"/S"_s}, 120000).Status, 0);
}

void TestWineE2E::cleanupTestCase()
{
    EndWineServer();
}

void TestWineE2E::installs_data()
{
    QTest::addColumn<QString>("path");
    for (const char* file :
         {"Vardule.exe", "vavedav.exe", "Désinstaller.exe", "qt.conf", "Qt6Core.dll",
          "Qt6Multimedia.dll", "libstdc++-6.dll", "plugins/platforms/qwindows.dll",
          "plugins/tls/qschannelbackend.dll", "translations/qt_fr.qm", "translations/qtbase_fr.qm"})
        QTest::newRow(file) << InstallDir + u'/' + QString::fromUtf8(file);
    for (const char* link : {"Vardule.lnk", "vavedav.lnk", "Désinstaller Vardule.lnk"})
        QTest::newRow(link) << StartMenu + u'/' + QString::fromUtf8(link);
}

void TestWineE2E::installs()
{
    QFETCH(QString, path);
    QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
    QCOMPARE(RegValue(UninstallKey, u"DisplayVersion"_s), u"4.2.0.1"_s);
}

void TestWineE2E::vavedavShowsItsWindow()
{
    TWineProgram vavedav(VavedavExe);
    const QString window = WaitForWindow(VavedavTitle, 30000);
    QVERIFY2(!window.isEmpty(), NamedWindows().constData());
    // Its clock runs: the window's picture changes within a second.
    const QImage before = ShotOf(window);
    QTest::qWait(1000);
    QVERIFY(ShotOf(window) != before);
    Keys(window, {u"alt+F4"_s});
    QCOMPARE(vavedav.Finish(), 0);
}

void TestWineE2E::countDownEndsOnTimeWithItsSounds()
{
    QVERIFY(SetDword(u"TotalTime"_s, Total));
    QVERIFY(SetDword(u"TypeInc"_s, 1)); // counting down
    QVERIFY(SetDword(u"BeepActive"_s, 1));
    QVERIFY(SetDword(u"InterBeepTime"_s, Interval));
    QVERIFY(SetDword(u"EndFlash"_s, 0)); // the digits stay lit at the end, to be read
    TWineProgram vardule(VarduleExe);
    const QString main = WaitForWindow(MainTitle, 30000);
    QVERIFY2(!main.isEmpty(), NamedWindows().constData());
    Click(main, BtnShowChrono.x(), BtnShowChrono.y());
    const QString bar = WaitForWindow(BarTitle);
    const QString display = WaitForWindow(DisplayTitle);
    QVERIFY2(!bar.isEmpty() && !display.isEmpty(), NamedWindows().constData());

    // The strip at the top of the screen, the run bar under it.
    const QRect shown = Geometry(display);
    QCOMPARE(shown.top(), 0);
    QVERIFY2(Frame(bar).top() >= shown.bottom(), "the run bar is not under the strip");
    QCOMPARE(ShownSeconds(Shot(shown)), Total);

    TCueRecorder recorder;
    QVERIFY2(recorder.Start(), "no recording from the test sound server");
    QElapsedTimer clock;
    Click(bar, BtnRun.x(), BtnRun.y());
    const double runAt = SteadySeconds();
    clock.start();
    WaitUntil(clock, Total / 2.0 + 0.5);
    // Half-way, give or take the click's delay: the time goes down.
    const int half = ShownSeconds(Shot(shown));
    QVERIFY2(qAbs(half - (Total - Interval)) <= 1, qPrintable(QString::number(half)));

    const QString box = WaitForWindow(u"Information"_s, 15000);
    QVERIFY2(!box.isEmpty(), NamedWindows().constData());
    qInfo("the end box at %lld ms after the click", clock.elapsed());
    QCOMPARE(ShownSeconds(Shot(shown)), 0);
    QTest::qWait(1500); // the final sound plays out
    const THeardCues heardCues = CuesHeardAfter(recorder, recorder.Stop(), runAt);
    const std::vector<double>& cues = heardCues.Seconds;
    const QString& heard = heardCues.Text;
    qInfo("cues heard at (s after the click):%s", qPrintable(heard));
    QCOMPARE(cues.size(), size_t(2));
    QVERIFY2(std::abs(cues[0] - Interval) <= CueTolerance, qPrintable(heard));
    QVERIFY2(std::abs(cues[1] - Total) <= CueTolerance, qPrintable(heard));

    // OK, the stopwatch closed, the program closed: the settings are written.
    Keys(box, {u"Return"_s});
    QVERIFY(WaitUntilGone(box));
    Click(bar, BtnQuit.x(), BtnQuit.y());
    QVERIFY(WaitUntilGone(bar));
    Keys(WaitForWindow(MainTitle), {u"Escape"_s});
    QCOMPARE(vardule.Finish(), 0);
}

void TestWineE2E::settingsGoToTheRegistryAndBack()
{
    // What the run above kept, as the registry has it.
    QCOMPARE(RegValue(SettingsKey, u"TotalTime"_s), u"0xa"_s);
    QCOMPARE(RegValue(SettingsKey, u"TypeInc"_s), u"0x1"_s);
    QVERIFY(!RegValue(SettingsKey, u"EndMode"_s).isEmpty());

    // A value changed in the registry is the one the next start opens on.
    QVERIFY(SetDword(u"TotalTime"_s, 125));
    TWineProgram vardule(VarduleExe);
    const QString main = WaitForWindow(MainTitle, 30000);
    QVERIFY2(!main.isEmpty(), NamedWindows().constData());
    const TCall status = CallVardule({VarduleExe, u"--status"_s}, WineEnvironment());
    QCOMPARE(status.Status, 0);
    QCOMPARE(status.Out.trimmed(), u"closed 00:02:05"_s);
    Keys(main, {u"Escape"_s});
    QCOMPARE(vardule.Finish(), 0);

    // A damaged value is refused, and left as it is: Vardule says so and does not start.
    QCOMPARE(Wine({u"reg"_s, u"add"_s, SettingsKey, u"/v"_s, u"TotalTime"_s, u"/t"_s, u"REG_SZ"_s,
                   u"/d"_s, u"douze"_s, u"/f"_s})
                 .Status,
             0);
    TWineProgram refused(VarduleExe);
    QVERIFY(WaitForWindow(MainTitle, 8000).isEmpty());
    QCOMPARE(RegValue(SettingsKey, u"TotalTime"_s), u"douze"_s);
    QVERIFY(SetDword(u"TotalTime"_s, Total));
}

void TestWineE2E::uninstallsKeepingTheSettings()
{
    EndWineServer(); // the refused start's box, if it is still up
    QCOMPARE(Wine({InstallDir + u"/Désinstaller.exe"_s, u"/S"_s}).Status, 0);
    // The uninstaller runs again from a temporary copy, which removes the folder.
    QVERIFY(QTest::qWaitFor([] { return !QFileInfo::exists(InstallDir); }, 30000));
    QVERIFY(!QFileInfo::exists(StartMenu));
    QVERIFY(RegValue(UninstallKey, u"DisplayVersion"_s).isEmpty());
    // The teacher's settings are theirs.
    QCOMPARE(RegValue(SettingsKey, u"TotalTime"_s), u"0xa"_s);
}

QTEST_GUILESS_MAIN(TestWineE2E)
#include "tst_wine_e2e.moc"
