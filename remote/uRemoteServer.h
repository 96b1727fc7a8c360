#pragma once

#include "uRemoteGate.h"
#include "uRemoteView.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;
struct THttpRequest;

// The phones' remote: one listening socket that serves the page ("/"), its live channel
// ("/live", a WebSocket) and its plain form ("/cmd"), nothing else, each only with the token of
// this start. Requests are bounded in size, time and pace (TRemoteGate); refused ones are
// logged without the token and answered slower and slower. The view the stopwatch publishes
// goes to every phone as it changes; a phone's command goes to the handler, whose answer (a
// refusal's reason, or nothing) goes back to that phone.
class TRemoteServer : public QObject
{
    Q_OBJECT

public:
    using TReply = std::function<void(const QString& message)>;
    using TCommandHandler = std::function<void(TRemoteCommand command, const TReply& reply)>;

    // Phones connected at once at most.
    static constexpr int MaxPhones = 200;

    explicit TRemoteServer(const TRemoteLimits& limits = {}, QObject* parent = nullptr);
    ~TRemoteServer() override;

    // Listens on `address` at `port`, or at any free port when that one is taken or 0, with a
    // new token; false, with ErrorString(), when it cannot.
    bool Start(const QHostAddress& address, quint16 port);
    // Closes every connection and the listening socket, and forgets the token.
    void Stop();
    bool IsListening() const;
    QString ErrorString() const { return FError; }
    QByteArray Token() const { return FToken; }
    // The page's full address, token included; empty when not listening.
    QUrl PageUrl() const;
    int Phones() const { return int(FPhones.size()); }

    void SetCommandHandler(TCommandHandler handler) { FHandler = std::move(handler); }
    // The stopwatch as it stands: sent to every phone when it differs from the last one.
    void Publish(const TRemoteView& view);

Q_SIGNALS:
    void PhonesChanged(int phones);

private:
    struct TReading
    {
        QHostAddress Peer;
        bool Answered = false;
        bool Draining = false; // refused before the request was all read: read on, then close
        qint64 Drained = 0;
    };

    void Accept();
    void Read(QTcpSocket* socket);
    void Route(QTcpSocket* socket, const THttpRequest& request, const QByteArray& body);
    void RefuseToken(QTcpSocket* socket, const THttpRequest& request);
    // Writes the answer and closes the connection once it has left (`close`), or leaves it open.
    void Answer(QTcpSocket* socket, int status, const QByteArray& type = {},
                const QByteArray& body = {}, const QByteArray& headers = {}, bool withBody = true,
                bool close = true);
    // Answers a request refused before it was all read, and reads on until the client stops
    // sending (or a bound): closing on data not read would reset the connection, and the
    // client would lose the answer.
    void AnswerAndDrain(QTcpSocket* socket, int status);
    void UpgradeToPhone(QTcpSocket* socket);
    void AddPhone(QWebSocket* phone);
    void PhoneSaid(QWebSocket* phone, const QString& text);
    void Run(TRemoteCommand command, const TReply& reply);
    qint64 Now() const { return FClock.elapsed(); }

    TRemoteLimits FLimits;
    TRemoteGate FGate;
    QElapsedTimer FClock;
    QTcpServer* FServer;
    QWebSocketServer* FWebSockets;
    QByteArray FToken;
    QString FError;
    TCommandHandler FHandler;
    TRemoteView FView;
    QHash<QTcpSocket*, TReading> FReading; // connections whose request is being read or answered
    QList<QWebSocket*> FPhones;
    struct TPace
    {
        qint64 WindowMs = 0;
        int Messages = 0;
    };
    QHash<QWebSocket*, TPace> FPace;
};
