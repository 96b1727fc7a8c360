// The real Vardule on the real X server under openbox, driven from outside as a script, a
// presenter's button or a bell schedule would: its command line (the Vardule program itself as
// the client, through the single-instance socket) and its D-Bus interface on a session bus of
// the test's own, the display read off the screen after each command and --status compared
// with it. The window that has the keyboard keeps it; a thousand commands in a row leave the
// run exact; bad input never reaches the running program; --help needs no display.
#include "DesktopTool.h"
#include "PrivateSessionBus.h"
#include "ShownTime.h"
#include "VarduleUnderTest.h"
#include "XorgDummyServer.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QXmlStreamReader>
#include <memory>

namespace {

const QString Service = u"example.norvane.Vardule"_s;
const QString Path = u"/example/norvane/Vardule"_s;
const QString Interface = u"example.norvane.Vardule.Stopwatch"_s;
// How many commands the flood sends on each channel.
constexpr int Flood = 1000;

// A status line's state and time, in seconds; {"", -1} when it is no status line.
QPair<QString, int> StatusOf(const QString& line)
{
    static const QRegularExpression status(u"^(\\w+) (\\d\\d):(\\d\\d):(\\d\\d)\\n$"_s);
    const QRegularExpressionMatch match = status.match(line);
    if (!match.hasMatch())
        return {QString(), -1};
    return {match.captured(1), match.captured(2).toInt() * 3600 + match.captured(3).toInt() * 60 +
                                   match.captured(4).toInt()};
}

QString ShownTextOf(int seconds)
{
    return u"%1:%2:%3"_s.arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

// What an introspection text says of the interface: each method, property and signal with its
// arguments' names, types and directions, sorted (the order of members means nothing).
QStringList Described(const QString& xml)
{
    QStringList said;
    QXmlStreamReader reader(xml);
    bool inside = false;
    while (!reader.atEnd()) {
        reader.readNext();
        const QString tag = reader.name().toString();
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.isStartElement() && tag == u"interface"_s)
            inside = a.value(u"name"_s) == Interface;
        else if (reader.isEndElement() && tag == u"interface"_s)
            inside = false;
        else if (inside && reader.isStartElement() && tag == u"arg"_s && !said.isEmpty())
            said.last() += u' ' + a.value(u"name"_s) + u':' + a.value(u"type"_s) + u':' +
                           a.value(u"direction"_s);
        else if (inside && reader.isStartElement() && tag != u"annotation"_s)
            said << tag + u' ' + a.value(u"name"_s) + u' ' + a.value(u"type"_s) + u' ' +
                        a.value(u"access"_s);
    }
    said.sort();
    return said;
}

// The StateChanged signals heard on the bus.
class TStateWatch : public QObject
{
    Q_OBJECT

public:
    QStringList States;

public Q_SLOTS:
    void Changed(const QString& state) { States << state; }
};

} // namespace

class TestVarduleCliE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void withoutDisplayNorVardule_data();
    void withoutDisplayNorVardule();
    void commandsOnTheRunningProgram();
    void aFinishedRunAndBadInput();
    void runStartsVardule();
    void aDisplayThatAnswersLateOrNever_data();
    void aDisplayThatAnswersLateOrNever();

private:
    // Runs the Vardule program with `arguments` as a client, with the running one's settings
    // folder; `environment` as given, or the test's own.
    TCall Vardule(const QStringList& arguments,
                  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
    // Starts Vardule on a 5-minute count-down; its main window.
    QString StartVardule();
    // The time the display shows now; -1 when it shows none.
    int Screen() const { return ShownSeconds(Shot(FDisplay)); }
    // Waits for the display to show; false when it did not.
    bool DisplayShown();
    // The window that has the keyboard, as the window manager says.
    static QString Active()
    {
        return QString::fromLatin1(Xdotool({u"getactivewindow"_s}).trimmed());
    }
    QVariant Property(const QString& name) const;
    // Closes the program from its main window; its exit status.
    int CloseVardule();

    // The private session bus, by its address: Qt 6.8 connects the application to the session
    // bus as it starts, before this one is there, and keeps that connection as its session bus.
    QDBusConnection Bus() const
    {
        return QDBusConnection::connectToBus(FBus.Address(), u"vardule-test-bus"_s);
    }

    PrivateSessionBus FBus;
    std::unique_ptr<TVarduleUnderTest> FVardule;
    QRect FDisplay;
};

void TestVarduleCliE2E::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the test X server (ctest starts it)");
    QString why;
    QVERIFY2(FBus.Start(&why), qPrintable(why));
}

void TestVarduleCliE2E::cleanup()
{
    FVardule.reset();
}

TCall TestVarduleCliE2E::Vardule(const QStringList& arguments, QProcessEnvironment environment)
{
    if (FVardule)
        environment.insert(u"XDG_CONFIG_HOME"_s, FVardule->ConfigHome());
    return CallVardule(arguments, environment);
}

QString TestVarduleCliE2E::StartVardule()
{
    FVardule = std::make_unique<TVarduleUnderTest>();
    // No flash at the end: a run's end is read off the screen at once.
    if (!FVardule->IsValid() || !FVardule->Store("TotalTime=300\nTypeInc=1\nEndFlash=0\n") ||
        !FVardule->Start())
        return {};
    return WaitForWindow(MainTitle);
}

bool TestVarduleCliE2E::DisplayShown()
{
    const QString display = WaitForWindow(DisplayTitle);
    if (display.isEmpty())
        return false;
    FDisplay = Geometry(display);
    return FDisplay.isValid();
}

QVariant TestVarduleCliE2E::Property(const QString& name) const
{
    QDBusInterface stopwatch(Service, Path, Interface, Bus());
    return stopwatch.property(qPrintable(name));
}

int TestVarduleCliE2E::CloseVardule()
{
    Keys(WaitForWindow(MainTitle), {u"Escape"_s});
    return FVardule->Finish();
}

void TestVarduleCliE2E::withoutDisplayNorVardule_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // a part of standard output
    QTest::addColumn<QString>("err"); // standard error, whole
    QTest::newRow("help") << QStringList{u"--help"_s} << 0 << u"--run [DURÉE]"_s << QString();
    QTest::newRow("version") << QStringList{u"--version"_s} << 0 << u"Vardule 4."_s << QString();
    QTest::newRow("status") << QStringList{u"--status"_s} << 1 << QString()
                            << u"Vardule n'est pas lancé.\n"_s;
    QTest::newRow("pause") << QStringList{u"--pause"_s} << 1 << QString()
                           << u"Vardule n'est pas lancé.\n"_s;
    QTest::newRow("bad option") << QStringList{u"--stop"_s} << 2 << QString()
                                << u"Vardule : option inconnue : --stop (Vardule --help les "
                                   u"donne toutes)\n"_s;
    // A start needs a display: said, where Qt alone would abort.
    const QString noDisplay =
        u"Vardule : aucun écran où s'afficher (DISPLAY n'est pas défini).\n"_s;
    QTest::newRow("start") << QStringList() << 1 << QString() << noDisplay;
    QTest::newRow("run") << QStringList{u"--run"_s} << 1 << QString() << noDisplay;
    QTest::newRow("bad duration")
        << QStringList{u"--run"_s, u"10mn"_s} << 2 << QString()
        << u"Vardule : durée invalide : «\u00a010mn\u00a0» (HH:MM:SS, MM:SS, ou un nombre suivi "
           u"de s, min ou h, comme 10min)\n"_s;
}

// With no display at all, and no Vardule running: the help, the version, the reasons.
void TestVarduleCliE2E::withoutDisplayNorVardule()
{
    QFETCH(QStringList, arguments);
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const QString& name :
         {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"XDG_SESSION_TYPE"_s, u"QT_QPA_PLATFORM"_s})
        bare.remove(name);
    const TCall call = Vardule(arguments, bare);
    QTEST(call.Status, "status");
    QFETCH(QString, out);
    QVERIFY2(call.Out.contains(out), qPrintable(call.Out));
    QTEST(call.Err, "err");
}

// Each command on a running Vardule, the display read after it: Run from the main window with
// this run's total, the status against the screen, Pause, moves, a total refused to a run under
// way; the same over D-Bus with its properties and signal; a thousand commands on each channel;
// Quit. The window that has the keyboard keeps it throughout.
void TestVarduleCliE2E::commandsOnTheRunningProgram()
{
    const QString main = StartVardule();
    QVERIFY2(!main.isEmpty(), "Vardule did not start");
    QCOMPARE(Vardule({u"--status"_s}).Out, u"closed 00:05:00\n"_s);
    TStateWatch watch;
    QVERIFY(
        Bus().connect(Service, Path, Interface, u"StateChanged"_s, &watch, SLOT(Changed(QString))));

    // The teacher's presentation has the keyboard.
    QLineEdit presentation;
    presentation.setWindowTitle(u"Présentation"_s);
    presentation.show();
    const QString presenting = WaitForWindow(u"Présentation"_s);
    QVERIFY(!presenting.isEmpty());
    Xdotool({u"windowactivate"_s, u"--sync"_s, presenting});
    QTRY_COMPARE(Active(), presenting);

    TCall call = Vardule({u"--run"_s, u"2:00"_s});
    QCOMPARE(call.Status, 0);
    QCOMPARE(call.Err, QString());
    QVERIFY(DisplayShown());
    // Answered once the run goes: the status says so at once.
    QPair<QString, int> status = StatusOf(Vardule({u"--status"_s}).Out);
    QCOMPARE(status.first, u"running"_s);
    // The status lies between two readings of the screen, as the run counts down.
    const int before = Screen();
    status = StatusOf(Vardule({u"--status"_s}).Out);
    const int after = Screen();
    QVERIFY2(before <= 120 && before >= status.second && status.second >= after && after > 100,
             qPrintable(u"%1 %2 %3"_s.arg(before).arg(status.second).arg(after)));
    QCOMPARE(Active(), presenting);

    QCOMPARE(Vardule({u"--pause"_s}).Status, 0);
    QCOMPARE(StatusOf(Vardule({u"--status"_s}).Out).first, u"paused"_s);
    // Paused, the screen and the status agree.
    QTRY_COMPARE(Screen(), StatusOf(Vardule({u"--status"_s}).Out).second);
    const int paused = Screen();
    QCOMPARE(Vardule({u"--add"_s, u"-60"_s}).Status, 0);
    QTRY_COMPARE(Screen(), paused - 60);
    QCOMPARE(Vardule({u"--status"_s}).Out, u"paused "_s + ShownTextOf(paused - 60) + u'\n');
    call = Vardule({u"--run"_s, u"5min"_s});
    QCOMPARE(call.Status, 1);
    QVERIFY2(call.Err.contains(u"déjà commencé"_s), qPrintable(call.Err));
    QCOMPARE(Screen(), paused - 60);

    // The same over D-Bus.
    QDBusInterface stopwatch(Service, Path, Interface, Bus());
    QVERIFY2(stopwatch.isValid(), qPrintable(stopwatch.lastError().message()));
    // The interface is the one the installed description gives other programs.
    QFile installed(QStringLiteral(VARDULE_DBUS_INTERFACE_FILE));
    QVERIFY(installed.open(QIODevice::ReadOnly));
    const QDBusMessage introspection =
        QDBusInterface(Service, Path, u"org.freedesktop.DBus.Introspectable"_s, Bus())
            .call(u"Introspect"_s);
    const QStringList live = Described(introspection.arguments().value(0).toString());
    QVERIFY(!live.isEmpty());
    QCOMPARE(live, Described(QString::fromUtf8(installed.readAll())));
    QCOMPARE(Property(u"State"_s).toString(), u"paused"_s);
    QCOMPARE(Property(u"Shown"_s).toString(), ShownTextOf(paused - 60));
    QCOMPARE(Property(u"TotalSeconds"_s).toUInt(), 60u);
    QCOMPARE(Property(u"ElapsedSeconds"_s).toInt(), 120 - paused);
    QVERIFY(Run(u"gdbus"_s, {u"call"_s, u"--session"_s, u"-d"_s, Service, u"-o"_s, Path, u"-m"_s,
                             Interface + u".Adjust"_s, u"90"_s})
                .startsWith("()"));
    QTRY_COMPARE(Screen(), paused + 30);
    const QDBusMessage tooMuch = stopwatch.call(u"Adjust"_s, int(-100000));
    QCOMPARE(tooMuch.errorName(), u"org.freedesktop.DBus.Error.InvalidArgs"_s);
    QVERIFY(stopwatch.call(u"Run"_s).type() == QDBusMessage::ReplyMessage);
    QCOMPARE(Property(u"State"_s).toString(), u"running"_s);
    QVERIFY(stopwatch.call(u"Pause"_s).type() == QDBusMessage::ReplyMessage);
    QTRY_COMPARE(Screen(), StatusOf(Vardule({u"--status"_s}).Out).second);
    QTRY_COMPARE(watch.States,
                 (QStringList{u"ready"_s, u"running"_s, u"paused"_s, u"running"_s, u"paused"_s}));
    QCOMPARE(Active(), presenting);

    // A thousand moves on the socket, then a thousand back over D-Bus: the run ends where it
    // was, and the program answers at once after.
    const int flooded = Screen();
    const QString socketPath = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                               u"/Norvane-Vardule.socket"_s;
    int answered = 0;
    for (int i = 0; i < Flood; ++i) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (!socket.waitForConnected(5000))
            break;
        socket.write("add 1\n");
        while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {
        }
        answered += socket.readLine() == "0 \n" ? 1 : 0;
    }
    QCOMPARE(answered, Flood);
    int moved = 0;
    for (int i = 0; i < Flood; ++i)
        moved += stopwatch.call(u"Adjust"_s, int(-1)).type() == QDBusMessage::ReplyMessage;
    QCOMPARE(moved, Flood);
    QCOMPARE(Vardule({u"--status"_s}).Out, u"paused "_s + ShownTextOf(flooded) + u'\n');
    QCOMPARE(Screen(), flooded);
    QCOMPARE(Property(u"TotalSeconds"_s).toUInt(), 150u);

    QCOMPARE(Vardule({u"--quit-stopwatch"_s}).Status, 0);
    QVERIFY(WaitUntilGone(WaitForWindow(DisplayTitle, 500)));
    QVERIFY(!WaitForWindow(MainTitle).isEmpty());
    QCOMPARE(Vardule({u"--status"_s}).Out, u"closed 00:05:00\n"_s);
    QTRY_COMPARE(watch.States.constLast(), u"closed"_s);
    QCOMPARE(Active(), presenting);
    presentation.close();
    QCOMPARE(CloseVardule(), 0);
    // Every move held for that run only.
    QCOMPARE(QSettings(FVardule->KeyFile(), QSettings::IniFormat).value(u"TotalTime"_s).toInt(),
             300);
}

// A run ends with its box: "ended", Run refused with what to do, Quit closes box and
// stopwatch. Bad input never reaches the program.
void TestVarduleCliE2E::aFinishedRunAndBadInput()
{
    const QString main = StartVardule();
    QVERIFY2(!main.isEmpty(), "Vardule did not start");
    QCOMPARE(Vardule({u"--run"_s, u"3s"_s}).Status, 0);
    QVERIFY(DisplayShown());
    const QString box = WaitForWindow(u"Information"_s);
    QVERIFY2(!box.isEmpty(), "no end-of-run box");
    QCOMPARE(Vardule({u"--status"_s}).Out, u"ended 00:00:00\n"_s);
    QCOMPARE(Screen(), 0);
    const TCall run = Vardule({u"--run"_s});
    QCOMPARE(run.Status, 1);
    QVERIFY2(run.Err.startsWith(u"Vardule : le chronométrage est terminé"_s), qPrintable(run.Err));
    QVERIFY2(!run.Err.trimmed().contains(u'\n'), qPrintable(run.Err));
    const TCall add = Vardule({u"--add"_s, u"60"_s});
    QCOMPARE(add.Status, 1);
    QCOMPARE(Screen(), 0);

    // Refused before anything is sent: the program shows the same.
    for (const QStringList& bad : {QStringList{u"--add"_s, u"dix"_s},
                                   {u"--run"_s, u"26h"_s},
                                   {u"--quit"_s},
                                   {u"--pause"_s, u"--quit-stopwatch"_s}}) {
        const TCall call = Vardule(bad);
        QCOMPARE(call.Status, 2);
        QCOMPARE(call.Err.count(u'\n'), 1);
    }
    QVERIFY(!WaitForWindow(u"Information"_s, 500).isEmpty());

    QCOMPARE(Vardule({u"--quit-stopwatch"_s}).Status, 0);
    QVERIFY(WaitUntilGone(box));
    QVERIFY(!WaitForWindow(MainTitle).isEmpty());
    QCOMPARE(Vardule({u"--status"_s}).Out, u"closed 00:05:00\n"_s);
    QCOMPARE(CloseVardule(), 0);
}

// No Vardule runs: --run starts it, opens the stopwatch and runs this run's total.
void TestVarduleCliE2E::runStartsVardule()
{
    FVardule = std::make_unique<TVarduleUnderTest>();
    QVERIFY(FVardule->Store("TotalTime=300\nTypeInc=1\n"));
    QVERIFY(FVardule->Start({u"--run"_s, u"1min"_s}));
    QVERIFY(DisplayShown());
    QTRY_VERIFY(Screen() > 0 && Screen() < 60);
    QCOMPARE(StatusOf(Vardule({u"--status"_s}).Out).first, u"running"_s);
    QCOMPARE(Vardule({u"--quit-stopwatch"_s}).Status, 0);
    QCOMPARE(CloseVardule(), 0);
}

void TestVarduleCliE2E::aDisplayThatAnswersLateOrNever_data()
{
    QTest::addColumn<int>("serverAfterMs"); // -1: never
    QTest::newRow("a second late (an X server resetting)") << 1000;
    QTest::newRow("never") << -1;
}

// Vardule started on an X server that does not answer yet: it waits a moment for it, as for a
// server resetting after its last client left, and shows its window there; one that never
// answers is said on the terminal, with status 1, not an abort.
void TestVarduleCliE2E::aDisplayThatAnswersLateOrNever()
{
    QFETCH(int, serverAfterMs);
    const QString display = u":%1"_s.arg(FreeXDisplay(300));

    TVarduleUnderTest unused; // a settings folder of its own
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, display);
    environment.insert(u"XDG_CONFIG_HOME"_s, unused.ConfigHome());
    environment.remove(u"QT_QPA_PLATFORM"_s);
    QProcess vardule;
    vardule.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    vardule.start(QStringLiteral(VARDULE_BINARY), QStringList());
    QVERIFY(vardule.waitForStarted());
    QProcess server;
    const auto stop = qScopeGuard([&] {
        vardule.kill();
        vardule.waitForFinished();
        // Asked to end, the X server takes its lock file and socket away with it.
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();
        server.waitForFinished();
    });

    if (serverAfterMs < 0) {
        QVERIFY(vardule.waitForFinished(15000));
        QCOMPARE(vardule.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vardule.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(vardule.readAllStandardError()),
                 u"Vardule : l'écran %1 ne répond pas.\n"_s.arg(display));
        qInfo("gave up after %lld ms", clock.elapsed());
        return;
    }
    QThread::msleep(quint64(serverAfterMs));
    server.start(u"Xvfb"_s, {display, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s,
                             u"tcp"_s, u"-noreset"_s});
    QVERIFY(server.waitForStarted());
    QProcess search;
    QProcessEnvironment onServer = QProcessEnvironment::systemEnvironment();
    onServer.insert(u"DISPLAY"_s, display);
    search.setProcessEnvironment(onServer);
    const bool shown = QTest::qWaitFor(
        [&] {
            search.start(u"xdotool"_s,
                         {u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^Vardule 4\\.2$"_s});
            return search.waitForFinished() && !search.readAllStandardOutput().trimmed().isEmpty();
        },
        20000);
    QVERIFY2(shown, WithOutcome("the main window did not show", vardule).constData());
}

QTEST_MAIN(TestVarduleCliE2E)
#include "tst_vardule_cli_e2e.moc"
