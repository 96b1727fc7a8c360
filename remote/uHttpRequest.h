#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// The largest request head (request line and headers) and body the remote reads: its requests
// are a page, a live channel and a command of a few bytes; anything longer is refused before
// it is read further.
inline constexpr qsizetype MaxHttpHead = 8 * 1024;
inline constexpr qsizetype MaxHttpBody = 1024;
inline constexpr int MaxHttpHeaders = 64;

enum class THttpMethod : quint8
{
    Get,
    Head,
    Post,
};

// One request's head, with the few headers the remote looks at.
struct THttpRequest
{
    THttpMethod Method = THttpMethod::Get;
    QByteArray Path;  // the target up to '?'
    QByteArray Query; // after '?', still percent-encoded
    QByteArray Host;
    QByteArray Origin;
    bool Upgrade = false; // "Upgrade: websocket"
    qsizetype HeadSize = 0;
    qsizetype BodySize = 0; // Content-Length
};

// How far the bytes received on a connection make a request, and, when they cannot, the status
// to answer with.
enum class THttpParse : quint8
{
    NeedMore,       // the head is not whole yet and may still be
    Complete,       // the head is whole (the body may still be on its way)
    BadRequest,     // 400
    NotAllowed,     // 405: a method other than GET, HEAD and POST
    BodyTooLarge,   // 413
    HeadTooLarge,   // 431
    NotImplemented, // 501: a transfer coding
    VersionRefused, // 505: not HTTP/1.0 or 1.1
};

struct THttpParsed
{
    THttpParse Outcome = THttpParse::NeedMore;
    THttpRequest Request;
};

// Reads the request head at the start of `received`, strictly: one request line, "name: value"
// headers without folding, CRLF line ends, at most MaxHttpHead bytes and MaxHttpHeaders headers,
// one Content-Length of at most MaxHttpBody.
THttpParsed ParseHttpHead(QByteArrayView received);

// The status code and reason phrase an outcome other than NeedMore and Complete answers with.
int HttpStatusOf(THttpParse outcome);
QByteArray HttpReason(int status);

// The value of `name` in a query or a form body (application/x-www-form-urlencoded), decoded;
// empty when absent or given more than once.
QByteArray FormValue(QByteArrayView form, QByteArrayView name);
