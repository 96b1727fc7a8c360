// One Vardule per session: a later start hands the running one what the desktop gave it to end
// its launch feedback (the X11 startup id, the Wayland activation token); only tokens of the form
// desktops make get through. The same socket carries the command line's commands: one request
// line, one reply line; whatever else a process writes there is refused, never carried out.
#include "uDesktopX11.h"
#include "uSingleInstance.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TLaunchTokens)

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void launchTokens_data();
    void launchTokens();
    void validTokens();
    void commands_data();
    void commands();
    void sendWithoutVardule();

private:
    QTemporaryDir FRuntime;
};

void TestSingleInstance::initTestCase()
{
    QVERIFY(FRuntime.isValid());
    QFile::setPermissions(FRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", FRuntime.path().toLocal8Bit());
}

void TestSingleInstance::launchTokens_data()
{
    QTest::addColumn<QByteArray>("startupId");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("heardId");
    QTest::addColumn<QByteArray>("heardToken");
    QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("an X11 start") << QByteArray("gnome-shell-1234-host-Vardule-1_TIME5678")
                                  << QByteArray()
                                  << QByteArray("gnome-shell-1234-host-Vardule-1_TIME5678")
                                  << QByteArray();
    QTest::newRow("both") << QByteArray("abc_TIME1") << QByteArray("6a0d-token")
                          << QByteArray("abc_TIME1") << QByteArray("6a0d-token");
    QTest::newRow("a quote and a space are left out")
        << QByteArray("a\"b") << QByteArray("x y") << QByteArray() << QByteArray();
}

void TestSingleInstance::launchTokens()
{
    QFETCH(QByteArray, startupId);
    QFETCH(QByteArray, token);
    const QString name = u"Vardule-test-"_s + QString::fromLatin1(QTest::currentDataTag());
    TSingleInstance running(name);
    QVERIFY(running.Claim());
    QList<TLaunchTokens> heard;
    connect(&running, &TSingleInstance::ActivationRequested, this,
            [&heard](const TLaunchTokens& launch) { heard << launch; });
    TSingleInstance later(name);
    QVERIFY(!later.Claim({startupId, token}));
    QTRY_COMPARE(heard.size(), 1);
    QTEST(heard.constFirst().StartupId, "heardId");
    QTEST(heard.constFirst().ActivationToken, "heardToken");
}

void TestSingleInstance::validTokens()
{
    QVERIFY(ValidLaunchToken("xfce4-panel-42-host-Vardule_TIME100"));
    QVERIFY(!ValidLaunchToken({}));
    QVERIFY(!ValidLaunchToken("with space"));
    QVERIFY(!ValidLaunchToken("back\\slash"));
    QVERIFY(!ValidLaunchToken("line\nbreak"));
    QVERIFY(!ValidLaunchToken(QByteArray(201, 'a')));
    QVERIFY(ValidLaunchToken(QByteArray(200, 'a')));
}

void TestSingleInstance::commands_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("carried"); // the request the handler was given, as a line
    QTest::newRow("status") << QByteArray("status\n") << QByteArray("0 ready 00:05:00\n")
                            << u"status\n"_s;
    QTest::newRow("a move") << QByteArray("add -60\n") << QByteArray("0 ready 00:05:00\n")
                            << u"add -60\n"_s;
    QTest::newRow("anything after the line is left")
        << QByteArray("pause\nquit-stopwatch\n") << QByteArray("0 ready 00:05:00\n")
        << u"pause\n"_s;
    QTest::newRow("unknown") << QByteArray("rm -rf\n") << QByteArray("2 requête non comprise.\n")
                             << QString();
    QTest::newRow("out of bounds")
        << QByteArray("add 999999\n") << QByteArray("2 requête non comprise.\n") << QString();
}

// What a process writes to the socket: a known request reaches the handler and its reply comes
// back on the connection; anything else is refused there and brings no window to the front.
void TestSingleInstance::commands()
{
    QFETCH(QByteArray, sent);
    const QString name = u"Vardule-command-"_s + QString::fromLatin1(QTest::currentDataTag());
    TSingleInstance running(name);
    QVERIFY(running.Claim());
    QString carried;
    running.SetCommandHandler(
        [&carried](const TRunRequest& request, const TSingleInstance::TReplyHandler& done) {
            carried = QString::fromLatin1(RequestLine(request));
            done({TCommandStatus::Done, u"ready 00:05:00"_s});
        });
    QSignalSpy shown(&running, &TSingleInstance::ActivationRequested);
    QLocalSocket peer;
    peer.connectToServer(TSingleInstance::RuntimeFolder() + u'/' + name + u".socket"_s);
    QVERIFY(peer.waitForConnected(2000));
    peer.write(sent);
    QTRY_VERIFY(peer.canReadLine());
    QTEST(peer.readLine(), "reply");
    QTEST(carried, "carried");
    QTest::qWait(100);
    QCOMPARE(shown.count(), 0);
}

// None runs: a command says so at once (and a running one answers through Send, see commands).
void TestSingleInstance::sendWithoutVardule()
{
    TSingleInstance later(u"Vardule-test-none"_s);
    TRunReply reply;
    QCOMPARE(later.Send({TRunCommand::Status, 0}, &reply), TSendOutcome::NotRunning);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_uSingleInstance.moc"
