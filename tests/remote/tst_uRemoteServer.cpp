/*
 * Runs a real TRemoteServer on the loopback address and talks to it as browsers, scripts and
 * phones would. Exchange makes one HTTP request and gathers the answer until the connection
 * closes, while TPhone keeps a WebSocket open and stores what it is sent. Before each test
 * function, and each data row, init starts a fresh server, and cleanup destroys it afterwards. The
 * command handler set by StartWith notes commands in FCommands and replies with FReplyText, so a
 * test can check both what was run and what was told.
 */
#include "uRemoteServer.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QHostAddress Loopback = QHostAddress::LocalHost;

// One HTTP exchange as a browser or a script makes it: the request sent whole (or as given),
// then everything the server answers until it closes the connection.
struct TExchange
{
    int Status = 0; // 0: closed without a status line
    QByteArray Head;
    QByteArray Body;
    bool Closed = false;

    // The name must be given in lower case, since just the received side is lowered. Splitting at
    // "\n" leaves a "\r" at the end of a line, which trimmed() removes. The first match wins, and
    // a missing header gives the same empty result as one without a value.
    QByteArray Header(QByteArrayView name) const
    {
        for (const QByteArray& line : Head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.first(colon).trimmed().toLower() == name)
                return line.sliced(colon + 1).trimmed();
        }
        return {};
    }
};

// Returns in every case: on close, on a socket error or after waitMs. If nothing came back, Status
// stays 0 and Head and Body are empty.
TExchange Exchange(quint16 port, const QByteArray& request, int waitMs = 5000)
{
    QTcpSocket socket;
    TExchange exchange;
    QByteArray received;
    // An event loop of its own that ends as the server closes: as fast as the server answers.
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    // The loop is the context object, so this connection ends when the loop is destroyed. That
    // happens before the socket goes, whose destructor may emit disconnected when exchange no
    // longer exists.
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
        exchange.Closed = true;
        loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    // Bounds the wait for a server that neither answers nor closes.
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    socket.connectToHost(Loopback, port);
    loop.exec();
    // Takes what is still buffered: bytes can be left in the socket after the loop has ended.
    received += socket.readAll();
    // An error signal can end the loop before disconnected is handled, so the state is asked as
    // well. After a mere timeout the socket is still connected and Closed stays false.
    exchange.Closed = exchange.Closed || socket.state() == QAbstractSocket::UnconnectedState;
    // Without a blank line, whatever came counts as head and the body is empty.
    const qsizetype end = received.indexOf("\r\n\r\n");
    exchange.Head = end < 0 ? received : received.first(end);
    exchange.Body = end < 0 ? QByteArray() : received.sliced(end + 4);
    // Splitting empty data still gives one empty element, so constFirst() is valid even when
    // nothing was received. "HTTP/1.1 200 OK" splits into three parts, the second being the
    // status.
    const QList<QByteArray> first = exchange.Head.split('\n').constFirst().split(' ');
    if (first.size() >= 2 && first[0] == "HTTP/1.1")
        exchange.Status = first[1].toInt();
    return exchange;
}

QByteArray Get(const QByteArray& target)
{
    return "GET "_ba + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"_ba;
}

// Content-Length is worked out here, before the tests put the real token in place of TOKEN. The
// placeholder may therefore stand in the target but not in the body, whose length would no longer
// match.
QByteArray Post(const QByteArray& target, const QByteArray& body)
{
    return "POST "_ba + target +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\nContent-Length: "_ba +
           QByteArray::number(body.size()) + "\r\n\r\n"_ba + body;
}

// A phone's live channel: the messages it has been sent, and how it was closed.
class TPhone
{
public:
    // The handlers are connected before open(), so no early message or close is missed.
    explicit TPhone(const QUrl& url, const QString& origin = {})
    {
        QObject::connect(&FSocket, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { Messages << text; });
        QObject::connect(&FSocket, &QWebSocket::disconnected, [this] { Closed = true; });
        QNetworkRequest request(url);
        if (!origin.isEmpty())
            request.setRawHeader("Origin", origin.toUtf8());
        FSocket.open(request);
    }
    // Stops waiting as soon as the channel opens or closes. A refused handshake gives false, and
    // so does one that settles nothing before qWaitFor's own time limit.
    bool WaitOpen()
    {
        return QTest::qWaitFor([this] {
                   return FSocket.state() == QAbstractSocket::ConnectedState || Closed;
               }) &&
               !Closed;
    }
    // Before the first message this is an empty object, whose values compare as unequal to the
    // expected ones, so a QTRY_COMPARE on it simply tries again.
    QJsonObject Last() const
    {
        return Messages.isEmpty() ? QJsonObject()
                                  : QJsonDocument::fromJson(Messages.last().toUtf8()).object();
    }
    QWebSocket& Socket() { return FSocket; }

    QStringList Messages;
    bool Closed = false;

private:
    // Declared last, so destroyed first: a signal sent while the socket goes down still finds
    // Messages and Closed alive.
    QWebSocket FSocket;
};

// The server must be running, as the port is read from its page address. The token goes in as it
// is, without percent-encoding.
QUrl LiveUrl(const TRemoteServer& server, const QByteArray& token)
{
    return QUrl(u"ws://127.0.0.1:"_s + QString::number(server.PageUrl().port()) + u"/live?t="_s +
                QString::fromLatin1(token));
}

// The 40 and the true are what aPhoneFollowsLiveAndCommands expects back as "percent" and "beeps".
TRemoteView RunningView(const QString& shown)
{
    return TRemoteView{shown, u"running"_s, u"En cours"_s, 40, true};
}

// What the logs said while it lives.
class TLogCapture
{
public:
    // Qt takes a plain function pointer as message handler, so the lambda can capture nothing and
    // the lines live in a static list. That list is shared: it is emptied here, and two captures
    // alive at once would mix their lines. Messages caught this way do not reach the usual output.
    TLogCapture()
    {
        Lines().clear();
        FPrevious = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { Lines() << text; });
    }
    // Puts the earlier handler back, so that later messages, Qt Test's own handling included, go
    // where they did before.
    ~TLogCapture() { qInstallMessageHandler(FPrevious); }
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    QtMessageHandler FPrevious;
};

} // namespace

class TestRemoteServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void servesOnlyWithTheToken_data();
    void servesOnlyWithTheToken();
    void thePageIsSealed();
    void boundsEveryRequest_data();
    void boundsEveryRequest();
    void aRequestThatNeverEndsIsDropped();
    void refusalsAreLoggedWithoutSecretsAndSlowed();
    void aFloodOfRequestsLeavesItServing();
    void thePlainFormRunsACommand();
    void aPhoneFollowsLiveAndCommands();
    void theLiveChannelRefusesStrangers_data();
    void theLiveChannelRefusesStrangers();
    void aHundredPhonesAtOnce();
    void stoppingForgetsTheToken();

private:
    std::unique_ptr<TRemoteServer> FServer;
    QList<TRemoteCommand> FCommands;
    // Set by a test before it sends a command; the handler passes it on as the reply.
    QString FReplyText;

    // Read afresh at each call, since a restarted server may get another port. Valid only while
    // FServer exists and is started.
    quint16 Port() const { return quint16(FServer->PageUrl().port()); }
    QByteArray Token() const { return FServer->Token(); }
    void StartWith(const TRemoteLimits& limits);
};

// Also called by tests that need other limits: it then replaces the server that init started, and
// the notes of earlier commands are cleared with it.
void TestRemoteServer::StartWith(const TRemoteLimits& limits)
{
    FServer = std::make_unique<TRemoteServer>(limits);
    FCommands.clear();
    FReplyText.clear();
    FServer->SetCommandHandler([this](TRemoteCommand command, const TRemoteServer::TReply& reply) {
        FCommands << command;
        reply(FReplyText);
    });
    // Port 0 lets the system choose a free port, so runs side by side do not collide.
    QVERIFY2(FServer->Start(Loopback, 0), qPrintable(FServer->ErrorString()));
    // Gives pages and phones a first view to show; several tests look for this exact time.
    FServer->Publish(RunningView(u"00:04:59"_s));
}

void TestRemoteServer::init()
{
    StartWith({});
}

void TestRemoteServer::cleanup()
{
    FServer.reset();
}

void TestRemoteServer::servesOnlyWithTheToken_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");

    // TOKEN stands for the server's token.
    QTest::newRow("the page") << Get("/?t=TOKEN") << 200;
    QTest::newRow("the page, head only") << "HEAD /?t=TOKEN HTTP/1.1\r\nHost: a\r\n\r\n"_ba << 200;
    QTest::newRow("no token") << Get("/") << 403;
    QTest::newRow("a wrong token") << Get("/?t=AAAAAAAAAAAAAAAAAAAAAAAA") << 403;
    // The token followed by one more character: a comparison that stopped at the token's length
    // would let it in.
    QTest::newRow("the token and more") << Get("/?t=TOKENx") << 403;
    // Refused although both values are right, in line with FormValue, which gives nothing for a
    // name that comes twice.
    QTest::newRow("the token twice") << Get("/?t=TOKEN&t=TOKEN") << 403;
    QTest::newRow("the channel, no token") << Get("/live") << 403;
    QTest::newRow("a command, no token") << Post("/cmd", "c=run") << 403;
    QTest::newRow("no files") << Get("/etc/passwd?t=TOKEN") << 404;
    QTest::newRow("no climbing") << Get("/../../etc/passwd?t=TOKEN") << 404;
    // Answered 404 and not 403 without a token: a path that does not exist is refused as such
    // before the token matters.
    QTest::newRow("no icon") << Get("/favicon.ico") << 404;
    // The token is right, but a plain GET asks for no upgrade, so there is no channel to open.
    QTest::newRow("the channel as a page") << Get("/live?t=TOKEN") << 400;
    QTest::newRow("a command read") << Get("/cmd?t=TOKEN") << 405;
    QTest::newRow("a page posted") << Post("/?t=TOKEN", "c=run") << 405;
    QTest::newRow("another method") << "PUT /?t=TOKEN HTTP/1.1\r\nHost: a\r\n\r\n"_ba << 405;
    // No valid request line, but the blank line at the end closes the head, so the server has
    // something to judge instead of waiting for more.
    QTest::newRow("not HTTP") << "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n"_ba << 400;
}

void TestRemoteServer::servesOnlyWithTheToken()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);

    // QFETCH made a local copy, so replacing in place leaves the row's data alone. Every TOKEN is
    // replaced, which the row with two of them needs.
    const TExchange answer = Exchange(Port(), request.replace("TOKEN", Token()));
    QCOMPARE(answer.Status, status);
    QVERIFY(answer.Closed);
    QCOMPARE(answer.Header("cache-control"), "no-store"_ba);
    QVERIFY2(answer.Header("access-control-allow-origin").isEmpty(), "no CORS");
    QVERIFY2(status == 200 || !answer.Body.contains(Token()), "no token in a refusal");
    // Holds for all rows, as none of them is a valid command with a valid token.
    QVERIFY(FCommands.isEmpty());
}

void TestRemoteServer::thePageIsSealed()
{
    const TExchange page = Exchange(Port(), Get("/?t=" + Token()));
    QCOMPARE(page.Status, 200);
    QCOMPARE(page.Header("content-type"), "text/html; charset=utf-8"_ba);
    QCOMPARE(page.Header("x-content-type-options"), "nosniff"_ba);
    QCOMPARE(page.Header("referrer-policy"), "no-referrer"_ba);
    // The announced length must match the bytes received, or a browser would cut the page short or
    // wait for more.
    QCOMPARE(page.Header("content-length").toLongLong(), page.Body.size());
    const QByteArray policy = page.Header("content-security-policy");
    QVERIFY2(policy.startsWith("default-src 'none';"), policy.constData());
    QVERIFY2(!policy.contains("unsafe"), policy.constData());
    // The view as it stands, for a phone without script, and nothing from outside.
    QVERIFY(page.Body.contains("00:04:59"));
    QVERIFY(page.Body.contains("En cours"));
    // The form's address is relative and carries the token, so commands work from the page without
    // script.
    QVERIFY(page.Body.contains(QByteArray("action=\"cmd?t=" + Token() + "\"")));
    // Looks for what could make a browser fetch something else: src or href attributes, absolute
    // addresses, style imports and url(). It refuses local ones too, so the page has to hold all
    // it needs.
    static const QRegularExpression outside(u"(src|href)\\s*=|https?://|@import|url\\("_s);
    QVERIFY2(!outside.match(QString::fromUtf8(page.Body)).hasMatch(),
             qPrintable(outside.match(QString::fromUtf8(page.Body)).captured()));
}

void TestRemoteServer::boundsEveryRequest_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");

    // The header has no end, so the 431 must come while the request is still unfinished.
    QTest::newRow("an endless header")
        << "GET /?t=TOKEN HTTP/1.1\r\nHost: a\r\nX: "_ba + QByteArray(64 * 1024, 'x') << 431;
    QTest::newRow("a huge body announced")
        << "POST /cmd?t=TOKEN HTTP/1.1\r\nHost: a\r\nContent-Length: 100000000\r\n\r\n"_ba << 413;
    // Harder than the announced body: closing a connection with unread bytes can make TCP reset it
    // and lose the answer, yet the 413 has to reach the client.
    QTest::newRow("a huge body sent")
        << Post("/cmd?t=TOKEN", "c=run&x=" + QByteArray(200 * 1024, 'x')) << 413;
    QTest::newRow("a chunked body")
        << "POST /cmd?t=TOKEN HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n"
           "5\r\nc=run\r\n0\r\n\r\n"_ba
        << 501;
    QTest::newRow("a command unknown") << Post("/cmd?t=TOKEN", "c=rm%20-rf") << 400;
    // Both words are known commands, but with two of them neither may run.
    QTest::newRow("two commands") << Post("/cmd?t=TOKEN", "c=run&c=plus") << 400;
}

void TestRemoteServer::boundsEveryRequest()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);

    const TExchange answer = Exchange(Port(), request.replace("TOKEN", Token()));
    QCOMPARE(answer.Status, status);
    QVERIFY(answer.Closed);
    QVERIFY(FCommands.isEmpty());
    // After each bad request, the same address asks for the page and must get it: the server is
    // still up and has not shut the address out.
    QCOMPARE(Exchange(Port(), Get("/?t=" + Token())).Status, 200);
}

void TestRemoteServer::aRequestThatNeverEndsIsDropped()
{
    TRemoteLimits limits;
    limits.RequestTimeoutMs = 300;
    StartWith(limits);
    QTcpSocket slow;
    slow.connectToHost(Loopback, Port());
    QVERIFY(slow.waitForConnected(5000));
    slow.write("GET /?t=" + Token() + " HTTP/1.1\r\nHost: a\r\n"); // and never the blank line
    // The wait is far longer than the 300 ms limit, to allow for a loaded machine. It also runs
    // the event loop, which the server's own timers and sockets need.
    QTRY_COMPARE_WITH_TIMEOUT(slow.state(), QAbstractSocket::UnconnectedState, 10000);
    QVERIFY2(slow.readAll().isEmpty(), "dropped, not answered");
}

// With FreeRefusals at 1, the first wrong token is answered at once and the second waits
// FirstDelayMs, 400 ms. The two requests go to different paths, so the count has to follow the
// address and not the path.
void TestRemoteServer::refusalsAreLoggedWithoutSecretsAndSlowed()
{
    TRemoteLimits limits;
    limits.FreeRefusals = 1;
    limits.FirstDelayMs = 400;
    StartWith(limits);
    const QByteArray wrong = "AAAAAAAAAAAAAAAAAAAAAAAA"_ba;
    // Created after StartWith, so the lines logged while starting are not in it.
    TLogCapture log;

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Exchange(Port(), Get("/live?t=" + wrong)).Status, 403);
    // Used just in the failure message: an upper bound on the quick answer would depend on the
    // machine's load.
    const qint64 free = timer.restart();
    QCOMPARE(Exchange(Port(), Get("/?t=" + wrong)).Status, 403);
    const qint64 slowed = timer.elapsed();
    // Slowed: the answer waited at least the first delay (a lower bound, whatever the load).
    QVERIFY2(slowed >= 400, qPrintable(u"%1 ms then %2 ms"_s.arg(free).arg(slowed)));

    const QString said = log.Lines().join(u'\n');
    QVERIFY2(said.contains(u"refusée"_s) && said.contains(u"127.0.0.1"_s) &&
                 said.contains(u"/live"_s),
             qPrintable(said));
    QVERIFY2(!said.contains(QString::fromLatin1(wrong)) &&
                 !said.contains(QString::fromLatin1(Token())),
             "neither the token given nor the right one is logged");

    // The right token forgives: the next refusal is answered at once again.
    QCOMPARE(Exchange(Port(), Get("/?t=" + Token())).Status, 200);
    // The status alone is checked here; the delay going back to zero is measured in
    // TestRemoteGate::refusalsAreSlowedDown.
    QCOMPARE(Exchange(Port(), Get("/?t=" + wrong)).Status, 403);
}

void TestRemoteServer::aFloodOfRequestsLeavesItServing()
{
    TRemoteLimits limits;
    limits.RequestBurst = 40;
    StartWith(limits);
    QMap<int, int> statuses;
    // One request at a time, as Exchange returns when its connection ends, so it is the pace that
    // is tried and not the number of open connections.
    for (int i = 0; i < 1000; ++i)
        ++statuses[Exchange(Port(), Get("/?t=" + Token())).Status];
    // The burst of 40 must get through, and requests earned during the loop may add to it, hence
    // "at least". The sum of 1000 rules out any other status, including 0 for a connection dropped
    // without an answer.
    QVERIFY2(statuses.value(429) > 0 && statuses.value(200) >= 40 &&
                 statuses.value(200) + statuses.value(429) == 1000,
             qPrintable(u"200: %1, 429: %2"_s.arg(statuses.value(200)).arg(statuses.value(429))));
    // The pace comes back.
    // (Each try is a request: it is made once a try, not again to report.)
    QVERIFY(QTest::qWaitFor(
        [this] { return Exchange(Port(), Get("/?t=" + Token())).Status == 200; }, 5000));
    QVERIFY(FCommands.isEmpty());
}

void TestRemoteServer::thePlainFormRunsACommand()
{
    const TExchange run = Exchange(Port(), Post("/cmd?t=" + Token(), "c=run"));
    // 303 makes the browser fetch the page with a GET, so reloading it does not send the command
    // again. The location carries the token, without which that GET would be refused.
    QCOMPARE(run.Status, 303);
    QCOMPARE(run.Header("location"), "/?t=" + Token());
    QCOMPARE(FCommands, QList<TRemoteCommand>{TRemoteCommand::RunPause});

    QCOMPARE(Exchange(Port(), Post("/cmd?t=" + Token(), "c=minus")).Status, 303);
    QCOMPARE(FCommands.last(), TRemoteCommand::RemoveMinute);
}

void TestRemoteServer::aPhoneFollowsLiveAndCommands()
{
    // Set up before the phone connects, so the change from 0 to 1 is recorded.
    QSignalSpy phones(FServer.get(), &TRemoteServer::PhonesChanged);
    // As a browser opens it: its page's origin, port included.
    TPhone phone(LiveUrl(*FServer, Token()), u"http://127.0.0.1:%1"_s.arg(Port()));
    QVERIFY(phone.WaitOpen());
    QTRY_COMPARE(FServer->Phones(), 1);
    QCOMPARE(phones.last().constFirst().toInt(), 1);
    QTRY_COMPARE(phone.Last().value(u"shown"_s).toString(), u"00:04:59"_s);
    QCOMPARE(phone.Last().value(u"percent"_s).toInt(), 40);
    QCOMPARE(phone.Last().value(u"beeps"_s).toBool(), true);

    FServer->Publish(RunningView(u"00:04:58"_s));
    QTRY_COMPARE(phone.Last().value(u"shown"_s).toString(), u"00:04:58"_s);
    // Counted before the same view is published a second time, so an extra message would show in
    // the comparison below.
    const qsizetype told = phone.Messages.size();
    FServer->Publish(RunningView(u"00:04:58"_s));

    FReplyText = u"le total est déjà le plus long possible"_s;
    phone.Socket().sendTextMessage(u"plus"_s);
    QTRY_COMPARE(FCommands, QList<TRemoteCommand>{TRemoteCommand::AddMinute});
    QTRY_COMPARE(phone.Last().value(u"message"_s).toString(), FReplyText);
    // Messages on one WebSocket arrive in order, so a repeated view would have come before the
    // reply. Exactly one more message means that only the reply was sent.
    QCOMPARE(phone.Messages.size(), told + 1); // the same view twice is sent once

    phone.Socket().close();
    QTRY_COMPARE(FServer->Phones(), 0);
    QCOMPARE(phones.last().constFirst().toInt(), 0);
}

void TestRemoteServer::theLiveChannelRefusesStrangers_data()
{
    QTest::addColumn<QString>("origin"); // PAGE: the page's own
    QTest::addColumn<bool>("rightToken");
    QTest::addColumn<QByteArray>("sent"); // after opening; empty: nothing
    QTest::addColumn<bool>("binary");
    QTest::addColumn<int>("closeCode"); // 0: refused before opening

    QTest::newRow("no token") << u"PAGE"_s << false << QByteArray() << false << 0;
    QTest::newRow("another site's page")
        << u"http://evil.example"_s << true << QByteArray() << false << 0;
    // A different port makes a different origin, so matching the host alone is not enough.
    QTest::newRow("the same address, another port")
        << u"http://127.0.0.1:1"_s << true << QByteArray() << false << 0;
    QTest::newRow("a word it does not know") << u"PAGE"_s << true << "rm -rf /"_ba << false
                                             << int(QWebSocketProtocol::CloseCodePolicyViolated);
    // The _ba literal keeps its full length, so the leading zero byte does not cut it to nothing.
    QTest::newRow("a binary frame") << u"PAGE"_s << true << "\x00\xff\x13"_ba << true
                                    << int(QWebSocketProtocol::CloseCodeDatatypeNotSupported);
    QTest::newRow("a huge message") << u"PAGE"_s << true << QByteArray(100000, 'r') << false
                                    << int(QWebSocketProtocol::CloseCodeTooMuchData);
    // The word is a valid one, so it is the number of messages that gets the channel closed.
    QTest::newRow("a finger too fast") << u"PAGE"_s << true << "beeps"_ba << false
                                       << int(QWebSocketProtocol::CloseCodePolicyViolated);
}

void TestRemoteServer::theLiveChannelRefusesStrangers()
{
    QFETCH(QString, origin);
    QFETCH(bool, rightToken);
    QFETCH(QByteArray, sent);
    QFETCH(bool, binary);
    QFETCH(int, closeCode);

    origin.replace(u"PAGE"_s, u"http://127.0.0.1:%1"_s.arg(Port()));
    TPhone phone(LiveUrl(*FServer, rightToken ? Token() : "wrong"_ba), origin);
    if (closeCode == 0) {
        // Refused during the handshake, so the phone was not counted at any later point either.
        QVERIFY(!phone.WaitOpen());
        QCOMPARE(FServer->Phones(), 0);
    } else {
        QVERIFY(phone.WaitOpen());
        // The finger too fast sends its word 50 times at once.
        const int times = sent == "beeps" ? 50 : 1;
        for (int i = 0; i < times; ++i) {
            if (binary)
                phone.Socket().sendBinaryMessage(sent);
            else
                phone.Socket().sendTextMessage(QString::fromLatin1(sent));
        }
        QTRY_VERIFY(phone.Closed);
        QCOMPARE(int(phone.Socket().closeCode()), closeCode);
        QTRY_COMPARE(FServer->Phones(), 0);
        // Some of the fifty may have run before the channel was closed, but the limit must have
        // stopped the rest.
        QVERIFY(FCommands.size() <= 20);
    }
    // The other rows send nothing or something that is no command, so none may have reached the
    // handler.
    if (sent != "beeps")
        QVERIFY(FCommands.isEmpty());
    // The server goes on for everyone else.
    TPhone other(LiveUrl(*FServer, Token()));
    QVERIFY(other.WaitOpen());
    QTRY_COMPARE(other.Last().value(u"shown"_s).toString(), u"00:04:59"_s);
}

void TestRemoteServer::aHundredPhonesAtOnce()
{
    // A class's phones, here all from one address.
    TRemoteLimits limits;
    // Both limits count per address and must exceed 100 here, because the phones share one.
    limits.ConnectionsPerAddress = 150;
    limits.RequestBurst = 150;
    StartWith(limits);
    // Held by pointer because a TPhone must stay where it is: its handlers keep its address, which
    // would change as the vector grows.
    std::vector<std::unique_ptr<TPhone>> phones;
    for (int i = 0; i < 100; ++i)
        phones.push_back(std::make_unique<TPhone>(LiveUrl(*FServer, Token())));
    QTRY_COMPARE_WITH_TIMEOUT(FServer->Phones(), 100, 20000);
    // Published once all hundred are counted, so each phone has to get this view as a live
    // message.
    FServer->Publish(RunningView(u"00:01:00"_s));
    for (const auto& phone : phones)
        QTRY_COMPARE(phone->Last().value(u"shown"_s).toString(), u"00:01:00"_s);
    // Destroying the phones drops their connections, and the server must notice each loss by
    // itself.
    phones.clear();
    QTRY_COMPARE_WITH_TIMEOUT(FServer->Phones(), 0, 20000);
}

void TestRemoteServer::stoppingForgetsTheToken()
{
    // Token and port are copied now, since both are gone from the server once it has stopped.
    const QByteArray first = Token();
    const quint16 port = Port();
    TPhone phone(LiveUrl(*FServer, first));
    QVERIFY(phone.WaitOpen());
    FServer->Stop();
    QVERIFY(FServer->Token().isEmpty());
    QVERIFY(FServer->PageUrl().isEmpty());
    // The close reaches the phone through the event loop, hence the retry, while the server's own
    // count must be right at once.
    QTRY_VERIFY(phone.Closed);
    QCOMPARE(FServer->Phones(), 0);
    QTcpSocket refused;
    refused.connectToHost(Loopback, port);
    QVERIFY(!refused.waitForConnected(1000) || refused.state() != QAbstractSocket::ConnectedState);

    // The same object starts again with a new token; a link from before the stop must then be
    // refused.
    QVERIFY(FServer->Start(Loopback, 0));
    QVERIFY(Token() != first);
    QCOMPARE(Exchange(Port(), Get("/?t=" + first)).Status, 403);
    QCOMPARE(Exchange(Port(), Get("/?t=" + Token())).Status, 200);
}

QTEST_GUILESS_MAIN(TestRemoteServer)
#include "tst_uRemoteServer.moc"
