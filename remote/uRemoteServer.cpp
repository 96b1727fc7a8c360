#include "uRemoteServer.h"

#include "uHttpRequest.h"
#include "uRemotePage.h"
#include "uRemoteToken.h"

#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcRemote, "vardule.remote")

// What one phone may send: a command word fits in far less; more is not a phone of ours.
constexpr qint64 MaxPhoneMessage = 64;
// Commands a second from one phone at most: a finger does not press faster.
constexpr int MaxPhoneMessagesPerSecond = 20;
// What may wait for a phone that does not read: far more than a view (about 130 bytes) a second.
constexpr qint64 MaxPhoneBacklog = 64 * 1024;
// How long an answer may take to leave before its connection is cut.
constexpr int AnswerTimeoutMs = 10000;
// What is read on, and for how long, after a request refused before its end.
constexpr qint64 MaxDrainBytes = 4 * 1024 * 1024;
constexpr int DrainMs = 2000;

// The headers every answer has: nothing kept, nothing guessed, no page framed or referred.
constexpr QByteArrayView CommonHeaders = "Cache-Control: no-store\r\n"
                                         "Pragma: no-cache\r\n"
                                         "X-Content-Type-Options: nosniff\r\n"
                                         "X-Frame-Options: DENY\r\n"
                                         "Referrer-Policy: no-referrer\r\n"
                                         "Connection: close\r\n";

// The authority an origin names ("http://host:port" gives "host:port").
QByteArray AuthorityOf(const QByteArray& origin)
{
    const QByteArray prefix = "http://"_ba;
    return origin.startsWith(prefix) ? origin.sliced(prefix.size()) : QByteArray();
}

// Counts one connection with the gate for as long as its socket lives, however the socket goes:
// once a phone's, the WebSocket classes take the socket's signals over (and cut the others).
class TGateTicket : public QObject
{
public:
    TGateTicket(TRemoteGate& gate, const QHostAddress& peer, QTcpSocket* socket)
        : QObject(socket), FGate(gate), FPeer(peer)
    {}
    ~TGateTicket() override { FGate.Closed(FPeer); }
    TGateTicket(const TGateTicket&) = delete;
    TGateTicket& operator=(const TGateTicket&) = delete;

private:
    TRemoteGate& FGate;
    QHostAddress FPeer;
};

} // namespace

TRemoteServer::TRemoteServer(const TRemoteLimits& limits, QObject* parent)
    : QObject(parent), FLimits(limits), FGate(limits), FServer(new QTcpServer(this)),
      FWebSockets(new QWebSocketServer(u"Vardule"_s, QWebSocketServer::NonSecureMode, this))
{
    FClock.start();
    FWebSockets->setHandshakeTimeout(FLimits.RequestTimeoutMs);
    connect(FServer, &QTcpServer::newConnection, this, &TRemoteServer::Accept);
    connect(FWebSockets, &QWebSocketServer::newConnection, this, [this] {
        while (FWebSockets->hasPendingConnections())
            AddPhone(FWebSockets->nextPendingConnection());
    });
}

TRemoteServer::~TRemoteServer()
{
    Stop();
    // The connections go now, while the gate they are counted with is still there.
    delete FServer;
}

bool TRemoteServer::Start(const QHostAddress& address, quint16 port)
{
    Stop();
    FError.clear();
    if (!FServer->listen(address, port) && (port == 0 || !FServer->listen(address, 0))) {
        FError = FServer->errorString();
        return false;
    }
    FToken = NewRemoteToken();
    return true;
}

void TRemoteServer::Stop()
{
    FServer->close();
    FToken.clear();
    const int phones = Phones();
    const QList<QWebSocket*> phonesNow = FPhones;
    FPhones.clear();
    FPace.clear();
    for (QWebSocket* phone : phonesNow) {
        phone->disconnect(this);
        phone->abort();
        phone->deleteLater();
    }
    // Every connection is the listening socket's child until it is deleted.
    const QList<QTcpSocket*> open = FServer->findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : open)
        socket->abort();
    FReading.clear();
    if (phones > 0)
        emit PhonesChanged(0);
}

bool TRemoteServer::IsListening() const
{
    return FServer->isListening();
}

QUrl TRemoteServer::PageUrl() const
{
    if (!IsListening())
        return {};
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(FServer->serverAddress().toString());
    url.setPort(FServer->serverPort());
    url.setPath(u"/"_s);
    url.setQuery(u"t="_s + QString::fromLatin1(FToken));
    return url;
}

void TRemoteServer::Accept()
{
    while (FServer->hasPendingConnections()) {
        QTcpSocket* socket = FServer->nextPendingConnection();
        const QHostAddress peer = socket->peerAddress();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (!FGate.Open(peer, Now())) {
            // Too many connections: a short answer, no reading.
            socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"_ba +
                          CommonHeaders.toByteArray() + "\r\n"_ba);
            socket->disconnectFromHost();
            QTimer::singleShot(AnswerTimeoutMs, socket, &QTcpSocket::abort);
            continue;
        }
        new TGateTicket(FGate, peer, socket);
        FReading.insert(socket, TReading{peer, false});
        connect(socket, &QObject::destroyed, this, [this, socket] { FReading.remove(socket); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        // A request that has not arrived in time is dropped.
        QTimer::singleShot(FLimits.RequestTimeoutMs, socket, [this, socket] {
            const auto reading = FReading.constFind(socket);
            if (reading != FReading.constEnd() && !reading->Answered)
                socket->abort();
        });
        if (socket->bytesAvailable() > 0)
            Read(socket);
    }
}

void TRemoteServer::Read(QTcpSocket* socket)
{
    const auto reading = FReading.find(socket);
    if (reading == FReading.end())
        return;
    if (reading->Answered) {
        // What comes after the request is not read: one request per connection.
        reading->Drained += socket->skip(socket->bytesAvailable());
        if (reading->Draining && reading->Drained > MaxDrainBytes)
            socket->disconnectFromHost();
        return;
    }
    // Only looked at, not taken: a live channel's handshake is read again by the WebSocket
    // server.
    const QByteArray received = socket->peek(MaxHttpHead + MaxHttpBody);
    const THttpParsed parsed = ParseHttpHead(received);
    if (parsed.Outcome == THttpParse::NeedMore)
        return;
    reading->Answered = true;
    if (parsed.Outcome != THttpParse::Complete) {
        AnswerAndDrain(socket, HttpStatusOf(parsed.Outcome));
        return;
    }
    const THttpRequest& request = parsed.Request;
    if (received.size() < request.HeadSize + request.BodySize) {
        reading->Answered = false; // the body is on its way
        return;
    }
    Route(socket, request, received.mid(request.HeadSize, request.BodySize));
}

void TRemoteServer::Route(QTcpSocket* socket, const THttpRequest& request, const QByteArray& body)
{
    const QHostAddress peer = FReading.value(socket).Peer;
    if (!FGate.Request(peer, Now())) {
        Answer(socket, 429, {}, {}, "Retry-After: 1\r\n"_ba);
        return;
    }
    const bool page = request.Path == "/";
    const bool live = request.Path == "/live";
    const bool command = request.Path == "/cmd";
    if (!page && !live && !command) {
        Answer(socket, 404);
        return;
    }
    if (!SameToken(FormValue(request.Query, "t"), FToken)) {
        RefuseToken(socket, request);
        return;
    }
    FGate.Accepted(peer);

    if (page) {
        if (request.Method == THttpMethod::Post) {
            Answer(socket, 405, {}, {}, "Allow: GET, HEAD\r\n"_ba);
            return;
        }
        Answer(socket, 200, "text/html; charset=utf-8"_ba, RemotePage(FView, FToken),
               "Content-Security-Policy: "_ba + RemotePagePolicy() + "\r\n"_ba,
               request.Method == THttpMethod::Get);
        return;
    }
    if (live) {
        // A page of another site in a pupil's browser cannot reach the channel through it.
        const bool sameOrigin =
            request.Origin.isEmpty() || AuthorityOf(request.Origin) == request.Host;
        if (request.Method != THttpMethod::Get || !request.Upgrade || !sameOrigin) {
            Answer(socket, request.Method != THttpMethod::Get ? 405 : (sameOrigin ? 400 : 403));
            return;
        }
        if (Phones() >= MaxPhones) {
            Answer(socket, 503);
            return;
        }
        UpgradeToPhone(socket);
        return;
    }
    // The plain form of the page without script: the command, then the page again.
    if (request.Method != THttpMethod::Post) {
        Answer(socket, 405, {}, {}, "Allow: POST\r\n"_ba);
        return;
    }
    const std::optional<TRemoteCommand> asked = ParseRemoteCommand(FormValue(body, "c"));
    if (!asked) {
        Answer(socket, 400);
        return;
    }
    const QPointer<QTcpSocket> waiting(socket);
    const QByteArray location = "Location: /?t="_ba + FToken + "\r\n"_ba;
    Run(*asked, [this, waiting, location](const QString&) {
        if (waiting)
            Answer(waiting, 303, {}, {}, location);
    });
}

void TRemoteServer::RefuseToken(QTcpSocket* socket, const THttpRequest& request)
{
    const QHostAddress peer = FReading.value(socket).Peer;
    const TRemoteGate::TRefusal refusal = FGate.Refused(peer, Now());
    // The first refusal from an address, then each tenfold, so that a flood does not flood the
    // log; never the address's query, where the token would be.
    if (refusal.Count == 1 || refusal.Count == 10 || refusal.Count == 100 ||
        refusal.Count % 1000 == 0) {
        qCWarning(lcRemote).noquote()
            << u"Télécommande : requête refusée (jeton absent ou faux) de %1 : %2, %3 refus"_s.arg(
                   peer.toString(), QString::fromLatin1(request.Path),
                   QString::number(refusal.Count));
    }
    const QPointer<QTcpSocket> waiting(socket);
    QTimer::singleShot(refusal.DelayMs, this, [this, waiting] {
        if (waiting)
            Answer(waiting, 403);
    });
}

void TRemoteServer::Answer(QTcpSocket* socket, int status, const QByteArray& type,
                           const QByteArray& body, const QByteArray& headers, bool withBody,
                           bool close)
{
    // A refusal answered late may find its connection gone.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray head = "HTTP/1.1 "_ba + QByteArray::number(status) + ' ' + HttpReason(status) +
                      "\r\nContent-Length: "_ba + QByteArray::number(body.size()) + "\r\n"_ba;
    if (!type.isEmpty())
        head += "Content-Type: "_ba + type + "\r\n"_ba;
    head += CommonHeaders.toByteArray() + headers + "\r\n"_ba;
    socket->write(withBody ? head + body : head);
    if (close)
        socket->disconnectFromHost();
    QTimer::singleShot(AnswerTimeoutMs, socket, &QTcpSocket::abort);
}

void TRemoteServer::AnswerAndDrain(QTcpSocket* socket, int status)
{
    const auto reading = FReading.find(socket);
    if (reading == FReading.end())
        return;
    reading->Draining = true;
    Answer(socket, status, {}, {}, {}, true, false);
    QTimer::singleShot(DrainMs, socket, &QTcpSocket::disconnectFromHost);
}

void TRemoteServer::UpgradeToPhone(QTcpSocket* socket)
{
    // From here the WebSocket server reads the socket, the handshake first.
    FReading.remove(socket);
    socket->disconnect(this);
    FWebSockets->handleConnection(socket);
}

void TRemoteServer::AddPhone(QWebSocket* phone)
{
    phone->setParent(this);
    phone->setMaxAllowedIncomingFrameSize(MaxPhoneMessage);
    phone->setMaxAllowedIncomingMessageSize(MaxPhoneMessage);
    FPhones.append(phone);
    connect(phone, &QWebSocket::textMessageReceived, this,
            [this, phone](const QString& text) { PhoneSaid(phone, text); });
    connect(phone, &QWebSocket::binaryMessageReceived, phone,
            [phone] { phone->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported); });
    connect(phone, &QWebSocket::disconnected, this, [this, phone] {
        FPace.remove(phone);
        if (FPhones.removeOne(phone))
            emit PhonesChanged(Phones());
        phone->deleteLater();
    });
    phone->sendTextMessage(QString::fromUtf8(ViewMessage(FView)));
    emit PhonesChanged(Phones());
}

void TRemoteServer::PhoneSaid(QWebSocket* phone, const QString& text)
{
    TPace& pace = FPace[phone];
    const qint64 now = Now();
    if (now - pace.WindowMs >= 1000) {
        pace.WindowMs = now;
        pace.Messages = 0;
    }
    const std::optional<TRemoteCommand> asked = ParseRemoteCommand(text.toUtf8());
    if (!asked || ++pace.Messages > MaxPhoneMessagesPerSecond) {
        phone->close(QWebSocketProtocol::CloseCodePolicyViolated);
        return;
    }
    const QPointer<QWebSocket> asking(phone);
    // The answer, even an empty one: it clears what the phone said of the last command.
    Run(*asked, [asking](const QString& message) {
        if (asking)
            asking->sendTextMessage(QString::fromUtf8(ReplyMessage(message)));
    });
}

void TRemoteServer::Run(TRemoteCommand command, const TReply& reply)
{
    if (FHandler)
        FHandler(command, reply);
    else
        reply({});
}

void TRemoteServer::Publish(const TRemoteView& view)
{
    if (view == FView)
        return;
    FView = view;
    const QString message = QString::fromUtf8(ViewMessage(view));
    const QList<QWebSocket*> phones = FPhones;
    for (QWebSocket* phone : phones) {
        // A phone that reads nothing is let go rather than kept in memory.
        if (phone->bytesToWrite() > MaxPhoneBacklog)
            phone->abort();
        else
            phone->sendTextMessage(message);
    }
}
