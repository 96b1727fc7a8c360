// The command line read without a window: the commands and their values, Qt's own options let
// through, every bad input refused with its reason; the durations a teacher types; the request
// and reply lines of the single-instance socket, which the running Vardule reads from any
// process of the user and so checks whole; the status line.
#include "uCommandLine.h"
#include "uRunRequest.h"
#include "uRunSettings.h"
#include "uRunStatus.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Test rows keep their values as QVariant, and these declarations let the two enumerations travel
// from addColumn to QFETCH. They must stand outside any function and before the first use.
Q_DECLARE_METATYPE(TCommandLineAction)
Q_DECLARE_METATYPE(TRunCommand)

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The functions under test are called directly, with no window and no socket, so the tests
    // share nothing and their order does not matter.
    void commands_data();
    void commands();
    void invalid_data();
    void invalid();
    void durations_data();
    void durations();
    void requestLines_data();
    void requestLines();
    void receivedLines_data();
    void receivedLines();
    void replyLines();
    void statusLine_data();
    void statusLine();
    void helpFitsTheTerminal();
};

void TestCommandLine::commands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<TCommandLineAction>("action");
    QTest::addColumn<TRunCommand>("command");
    QTest::addColumn<int>("seconds");
    // The defaults fill the columns of rows that send nothing; commands() does not look at them
    // unless the action is Send.
    const auto row = [](const char* name, const QStringList& arguments, TCommandLineAction action,
                        TRunCommand command = TRunCommand::Status, int seconds = 0) {
        QTest::newRow(name) << arguments << action << command << seconds;
    };
    using A = TCommandLineAction;
    using C = TRunCommand;
    row("nothing", {}, A::Start);
    // -platform and -session take the next argument as their value, while -reverse takes none. If
    // the values were not skipped with their options, xcb and abc would be refused as stray
    // arguments.
    row("Qt's options", {u"-platform"_s, u"xcb"_s, u"-session"_s, u"abc"_s, u"-reverse"_s},
        A::Start);
    row("Qt's option with =", {u"-style=fusion"_s}, A::Start);
    row("help", {u"--help"_s}, A::Help);
    row("h", {u"-h"_s}, A::Help);
    // Help is given even beside a command, instead of the error that two commands cause.
    row("help wins", {u"--pause"_s, u"--help"_s}, A::Help);
    row("version", {u"--version"_s}, A::Version);
    // 0 seconds in a run request means that no duration was given; a typed duration of zero is
    // refused, as the invalid rows show.
    row("run", {u"--run"_s}, A::Send, C::Run, 0);
    row("run 10min", {u"--run"_s, u"10min"_s}, A::Send, C::Run, 600);
    // The duration may also stand before its command: 1:00:00 is kept until --run is met and gives
    // 3600.
    row("run, a duration before", {u"1:00:00"_s, u"--run"_s}, A::Send, C::Run, 3600);
    row("run on xcb", {u"-platform"_s, u"xcb"_s, u"--run"_s, u"90s"_s}, A::Send, C::Run, 90);
    row("pause", {u"--pause"_s}, A::Send, C::Pause);
    // --add takes a plain number of seconds, not a duration as --run does.
    row("add", {u"--add"_s, u"60"_s}, A::Send, C::Adjust, 60);
    // The value begins with a dash like an option, yet it has to be read as the number that --add
    // waits for.
    row("add negative", {u"--add"_s, u"-300"_s}, A::Send, C::Adjust, -300);
    row("add=", {u"--add=+5"_s}, A::Send, C::Adjust, 5);
    // 89999 seconds are 24:59:59, the largest change in either direction. The cast comes before
    // the minus, so the negation is done on a signed number.
    row("add the most", {u"--add"_s, u"-89999"_s}, A::Send, C::Adjust, -int(MaxRunTotal));
    row("status", {u"--status"_s}, A::Send, C::Status);
    row("quit-stopwatch", {u"--quit-stopwatch"_s}, A::Send, C::QuitStopwatch);
    row("remote", {u"--remote"_s}, A::Send, C::Remote);
    row("remote-off", {u"--remote-off"_s}, A::Send, C::RemoteOff);
}

void TestCommandLine::commands()
{
    QFETCH(QStringList, arguments);
    // The list begins with the program's name, as argv does, and the parser is expected to step
    // over it.
    const TCommandLine line = ParseCommandLine(QStringList{u"Vardule"_s} + arguments);
    QVERIFY2(line.Error.isEmpty(), qPrintable(line.Error));
    QTEST(line.Action, "action");
    // The request has a meaning for Send alone, so the other actions leave it unchecked.
    if (line.Action == TCommandLineAction::Send) {
        QTEST(line.Request.Command, "command");
        QTEST(int(line.Request.Seconds), "seconds");
    }
}

void TestCommandLine::invalid_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason"); // a part of the reason
    QTest::newRow("unknown") << QStringList{u"--stop"_s} << u"option inconnue : --stop"_s;
    QTest::newRow("unknown letters") << QStringList{u"-x"_s} << u"option inconnue : -x"_s;
    QTest::newRow("stray argument") << QStringList{u"cours.txt"_s} << u"«\u00a0cours.txt\u00a0»"_s;
    QTest::newRow("a duration to pause")
        << QStringList{u"--pause"_s, u"10min"_s} << u"argument inattendu"_s;
    // The second duration is the one quoted, since the first was rightly taken by --run.
    QTest::newRow("two durations")
        << QStringList{u"--run"_s, u"1min"_s, u"2min"_s} << u"«\u00a02min\u00a0»"_s;
    QTest::newRow("two commands") << QStringList{u"--run"_s, u"--pause"_s}
                                  << u"une seule commande"_s;
    // Repeating a command is an error of its own: neither the first nor the last value wins
    // silently.
    QTest::newRow("twice") << QStringList{u"--add"_s, u"1"_s, u"--add"_s, u"2"_s} << u"deux fois"_s;
    QTest::newRow("remote on and off")
        << QStringList{u"--remote"_s, u"--remote-off"_s} << u"une seule commande"_s;
    QTest::newRow("add without value") << QStringList{u"--add"_s} << u"--add attend"_s;
    QTest::newRow("add a word") << QStringList{u"--add"_s, u"cinq"_s} << u"«\u00a0cinq\u00a0»"_s;
    QTest::newRow("add a fraction") << QStringList{u"--add"_s, u"1.5"_s} << u"invalide"_s;
    // 0 is a well-formed number that would change nothing, so the reason speaks of the limits and
    // not of the spelling.
    QTest::newRow("add 0") << QStringList{u"--add"_s, u"0"_s} << u"hors limites"_s;
    // One above the largest change, 89999.
    QTest::newRow("add too much") << QStringList{u"--add"_s, u"90000"_s} << u"hors limites"_s;
    // Too large for a 32-bit number, so it is refused as unreadable instead of being wrapped to a
    // smaller value that might pass.
    QTest::newRow("add overflowing") << QStringList{u"--add"_s, u"99999999999"_s} << u"invalide"_s;
    QTest::newRow("run a word") << QStringList{u"--run"_s, u"bientôt"_s} << u"durée invalide"_s;
    // ParseDuration accepts 0s and gives 0; it is the limits of a run that refuse it.
    QTest::newRow("run 0") << QStringList{u"--run"_s, u"0s"_s} << u"hors limites"_s;
    // 25 hours are 90000 seconds, one more than the longest run of 24:59:59.
    QTest::newRow("run 25 h") << QStringList{u"--run"_s, u"25h"_s} << u"hors limites"_s;
    QTest::newRow("a line break") << QStringList{u"--run"_s, u"10min\nrun"_s}
                                  << u"10min\\u000arun"_s;
    // Of the 500 letters 40 are quoted, then an ellipsis before the closing mark.
    QTest::newRow("a long value cut")
        << QStringList{u"--add"_s, QString(500, u'x')} << QString(40, u'x') + u"…\u00a0»"_s;
}

void TestCommandLine::invalid()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    const TCommandLine line = ParseCommandLine(QStringList{u"Vardule"_s} + arguments);
    QCOMPARE(line.Action, TCommandLineAction::Invalid);
    QVERIFY2(line.Error.contains(reason), qPrintable(line.Error));
    // Holds for all the rows, not just the one with a line break: the message is a single line.
    QVERIFY(!line.Error.contains(u'\n'));
}

void TestCommandLine::durations_data()
{
    QTest::addColumn<QString>("text");
    // The parser returns an empty optional for such a text, and durations() turns that into -1,
    // which no real duration can be.
    QTest::addColumn<qint64>("seconds"); // -1: not a duration
    QTest::newRow("HH:MM:SS") << u"01:30:00"_s << qint64(5400);
    // 3600 + 5 * 60 + 9 = 3909: the hours may have one digit, while minutes and seconds after them
    // have two.
    QTest::newRow("H:MM:SS") << u"1:05:09"_s << qint64(3909);
    QTest::newRow("MM:SS") << u"10:00"_s << qint64(600);
    // Without an hours part the minutes may pass 59: 90 * 60 + 30 = 5430.
    QTest::newRow("MMM:SS") << u"90:30"_s << qint64(5430);
    QTest::newRow("seconds") << u"45s"_s << qint64(45);
    QTest::newRow("minutes") << u"10min"_s << qint64(600);
    QTest::newRow("hours") << u"2h"_s << qint64(7200);
    QTest::newRow("capitals") << u"10MIN"_s << qint64(600);
    QTest::newRow("zero") << u"0s"_s << qint64(0);
    // About 3.6 million million seconds, far beyond 32 bits. The parser returns the true value and
    // leaves the refusal to the limits.
    QTest::newRow("huge, no overflow") << u"999999999h"_s << qint64(999999999) * 3600;
    QTest::newRow("60 seconds") << u"10:60"_s << qint64(-1);
    // Once hours are given the minutes stop at 59, unlike in 90:30 above.
    QTest::newRow("60 minutes after hours") << u"1:60:00"_s << qint64(-1);
    QTest::newRow("one digit seconds") << u"10:5"_s << qint64(-1);
    // Without a unit it could be seconds or minutes, so it is refused here although --add takes
    // bare seconds.
    QTest::newRow("bare number") << u"600"_s << qint64(-1);
    QTest::newRow("mn") << u"10mn"_s << qint64(-1);
    QTest::newRow("space") << u"10 min"_s << qint64(-1);
    QTest::newRow("sign") << u"-5min"_s << qint64(-1);
    QTest::newRow("fraction") << u"1.5h"_s << qint64(-1);
    QTest::newRow("four parts") << u"1:00:00:00"_s << qint64(-1);
    QTest::newRow("empty") << QString() << qint64(-1);
    // Unicode counts these as decimal digits, so a general digit test would read them as 10; only
    // 0 to 9 are accepted.
    QTest::newRow("Arabic-Indic digits") << u"\u0661\u0660min"_s << qint64(-1);
}

void TestCommandLine::durations()
{
    QFETCH(QString, text);
    QFETCH(qint64, seconds);
    QCOMPARE(ParseDuration(text).value_or(-1), seconds);
}

void TestCommandLine::requestLines_data()
{
    // The exact bytes are fixed, since two processes must agree on them. A run without a duration
    // is sent as the bare word, not as "run 0", which the reader refuses.
    QTest::addColumn<TRunCommand>("command");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("run") << TRunCommand::Run << 0 << QByteArray("run\n");
    QTest::newRow("run 600") << TRunCommand::Run << 600 << QByteArray("run 600\n");
    QTest::newRow("pause") << TRunCommand::Pause << 0 << QByteArray("pause\n");
    QTest::newRow("add -60") << TRunCommand::Adjust << -60 << QByteArray("add -60\n");
    QTest::newRow("status") << TRunCommand::Status << 0 << QByteArray("status\n");
    QTest::newRow("quit") << TRunCommand::QuitStopwatch << 0 << QByteArray("quit-stopwatch\n");
    QTest::newRow("run or pause") << TRunCommand::RunOrPause << 0 << QByteArray("run-or-pause\n");
    QTest::newRow("beeps") << TRunCommand::SwitchBeeps << 0 << QByteArray("beeps\n");
    QTest::newRow("remote") << TRunCommand::Remote << 0 << QByteArray("remote\n");
    QTest::newRow("remote off") << TRunCommand::RemoteOff << 0 << QByteArray("remote-off\n");
}

// What the command line sends is what the running Vardule reads.
void TestCommandLine::requestLines()
{
    QFETCH(TRunCommand, command);
    QFETCH(int, seconds);
    const TRunRequest request{command, seconds};
    QTEST(RequestLine(request), "line");
    // The reader gets the line without its final line break, so that one byte is taken off. The
    // view points into a temporary that lives until the end of this statement, long enough for the
    // parsing.
    QCOMPARE(ParseRequestLine(QByteArrayView(RequestLine(request)).chopped(1)), request);
}

void TestCommandLine::receivedLines_data()
{
    // All of these must be refused. They are close to valid requests, differing in case, spacing,
    // sign, range or one trailing byte.
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("unknown") << QByteArray("stop");
    QTest::newRow("capitals") << QByteArray("RUN");
    QTest::newRow("add without number") << QByteArray("add");
    QTest::newRow("add 0") << QByteArray("add 0");
    QTest::newRow("add past the bounds") << QByteArray("add 90000");
    QTest::newRow("add two spaces") << QByteArray("add  5");
    // The command line accepts +5, but RequestLine would send it as "add 5", so the plus sign is
    // no part of the socket's format.
    QTest::newRow("add plus") << QByteArray("add +5");
    // 4294967356 is 2^32 + 60: cut down to 32 bits it would pass as a harmless 60.
    QTest::newRow("add overflowing") << QByteArray("add 4294967356");
    QTest::newRow("add a word after") << QByteArray("add 5 rm");
    QTest::newRow("run 0") << QByteArray("run 0");
    QTest::newRow("run negative") << QByteArray("run -5");
    QTest::newRow("run 25 h") << QByteArray("run 90000");
    QTest::newRow("pause with a number") << QByteArray("pause 5");
    QTest::newRow("remote with a number") << QByteArray("remote 8765");
    QTest::newRow("status with a space") << QByteArray("status ");
    // The length is given because the text holds a NUL, where a count from the literal would stop
    // after "status" and yield a valid request. The 8 bytes are the word, the NUL and the x.
    QTest::newRow("a NUL") << QByteArray("status\0x", 8);
    QTest::newRow("run with a carriage return") << QByteArray("run\r");
}

// Any process of the user may write to the socket: only exactly a known request is taken.
void TestCommandLine::receivedLines()
{
    QFETCH(QByteArray, line);
    QCOMPARE(ParseRequestLine(line), std::nullopt);
}

void TestCommandLine::replyLines()
{
    // A reply must come back equal after writing and reading: one with a status text, an empty
    // default one, and a refusal with accents and a colon in its reason.
    for (const TRunReply& reply :
         {TRunReply{TCommandStatus::Done, u"running 00:09:58"_s}, TRunReply{},
          TRunReply{TCommandStatus::Refused, u"le temps est écoulé : rien à retirer."_s}}) {
        const QByteArray line = ReplyLine(reply);
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(ParseReplyLine(QByteArrayView(line).chopped(1)), reply);
    }
    // A reason never breaks the one line.
    const QByteArray broken = ReplyLine({TCommandStatus::Refused, u"a\nb"_s});
    // The single line break counted is the one that ends the reply; the one inside the reason has
    // been replaced.
    QCOMPARE(broken.count('\n'), 1);
    // 9 is not a known status, so the line is refused whole instead of being given a default
    // status.
    QCOMPARE(ParseReplyLine("9 what"), std::nullopt);
}

void TestCommandLine::statusLine_data()
{
    // The state travels as a plain int, as TRunState is not declared as a metatype here, and the
    // test converts it back.
    QTest::addColumn<int>("state");
    QTest::addColumn<quint32>("shown");
    QTest::addColumn<QString>("line");
    QTest::newRow("closed") << int(TRunState::Closed) << 600u << u"closed 00:10:00"_s;
    QTest::newRow("ready") << int(TRunState::Ready) << 0u << u"ready 00:00:00"_s;
    QTest::newRow("running") << int(TRunState::Running) << 3599u << u"running 00:59:59"_s;
    // 89999 = 24 * 3600 + 59 * 60 + 59: the hours go on past a day instead of starting again at 0.
    QTest::newRow("paused") << int(TRunState::Paused) << 89999u << u"paused 24:59:59"_s;
    QTest::newRow("overtime") << int(TRunState::Overtime) << 1u << u"overtime 00:00:01"_s;
    // The largest value that can be shown fills the two digits of the hours, so the line keeps its
    // width.
    QTest::newRow("ended") << int(TRunState::Ended) << MaxShownSeconds << u"ended 99:59:59"_s;
}

void TestCommandLine::statusLine()
{
    QFETCH(int, state);
    QFETCH(quint32, shown);
    QTEST(StatusLine({TRunState(state), shown, 0, 0}), "line");
}

void TestCommandLine::helpFitsTheTerminal()
{
    const QString help = CommandLineHelp();
    // The limit of 80 columns is counted in characters, so an accented letter counts once and not
    // as its two UTF-8 bytes.
    for (const QString& line : help.split(u'\n'))
        QVERIFY2(line.size() <= 80, qPrintable(line));
    // The names are UTF-8 because of the É in DURÉE, hence fromUtf8; the plain pointer also serves
    // as the failure message.
    for (const char* option : {"--run [DURÉE]", "--pause", "--add SECONDES", "--status",
                               "--quit-stopwatch", "--help", "--version"})
        QVERIFY2(help.contains(QString::fromUtf8(option)), option);
    // Qt's own options work but are not Vardule's to describe.
    QVERIFY(!help.contains(u"platform"_s));
    QVERIFY(VersionLine().startsWith(u"Vardule 4."_s));
}

// Creates an application object without the graphical part, so these tests need no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_uCommandLine.moc"
