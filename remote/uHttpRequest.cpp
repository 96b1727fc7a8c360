/*
 * Parses the head of an HTTP request out of the bytes received so far, and supplies status codes,
 * reason phrases and form values for handling it. ParseHttpHead keeps nothing between calls: until
 * the blank line arrives it asks for more, and it must then be given the bytes from the start of
 * the request again. Once the head is whole, it checks line ends, request line and headers in turn
 * and returns at the first fault, so the order of the checks decides which status a request with
 * several faults gets.
 */
#include "uHttpRequest.h"

#include <QByteArrayList>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool IsTokenChar(char c)
{
    // RFC 9110's tchar: the characters a header's name or a method may have.
    static constexpr QByteArrayView Others = "!#$%&'*+-.^_`|~";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           Others.contains(c);
}

// Shuts out spaces, control characters, DEL and non-ASCII bytes; the last are negative where char
// is signed and above 0x7f where it is not.
bool IsTargetChar(char c)
{
    return c > ' ' && c < 0x7f;
}

bool IsFieldValueChar(char c)
{
    return c == '\t' || (c >= ' ' && c != 0x7f);
}

// A Content-Length: digits only, no larger than a qsizetype can hold.
std::optional<qsizetype> LengthOf(QByteArrayView value)
{
    // Twelve digits at most keep the sum below 10^12, so it cannot overflow a 64-bit qsizetype.
    // Leading zeros count towards the twelve.
    if (value.isEmpty() || value.size() > 12)
        return std::nullopt;
    qsizetype length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        length = length * 10 + (c - '0');
    }
    return length;
}

THttpParsed Refuse(THttpParse outcome)
{
    return THttpParsed{outcome, {}};
}

} // namespace

THttpParsed ParseHttpHead(QByteArrayView received)
{
    // The blank line must end within the first MaxHttpHead bytes. Without one, 8191 bytes still
    // give NeedMore and 8192 give HeadTooLarge.
    const qsizetype end = received.first(qMin(received.size(), MaxHttpHead)).indexOf("\r\n\r\n");
    if (end < 0) {
        return Refuse(received.size() >= MaxHttpHead ? THttpParse::HeadTooLarge
                                                     : THttpParse::NeedMore);
    }
    THttpRequest request;
    // Includes the blank line, so the body starts at this offset.
    request.HeadSize = end + 4;
    const QByteArrayList lines = received.first(end).toByteArray().split('\n');
    for (const QByteArray& line : lines) {
        // Every line but the last had "\r\n"; a bare '\n' leaves a line without '\r'.
        if (&line != &lines.constLast() && !line.endsWith('\r'))
            return Refuse(THttpParse::BadRequest);
    }
    // The request line is not a header: 65 lines make 64 headers and pass.
    if (lines.size() - 1 > MaxHttpHeaders)
        return Refuse(THttpParse::HeadTooLarge);

    // The request line: METHOD SP target SP HTTP/1.x
    const QByteArray first = lines.constFirst().chopped(lines.size() > 1 ? 1 : 0);
    // Each space splits, so a doubled one makes a fourth, empty part and the request is refused.
    const QByteArrayList parts = first.split(' ');
    if (parts.size() != 3 || parts[0].isEmpty() ||
        !std::all_of(parts[0].begin(), parts[0].end(), IsTokenChar))
        return Refuse(THttpParse::BadRequest);
    // Tested before the method: an unknown method with "HTTP/2.0" gives VersionRefused, not
    // NotAllowed.
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0") {
        return Refuse(parts[2].startsWith("HTTP/") ? THttpParse::VersionRefused
                                                   : THttpParse::BadRequest);
    }
    if (parts[0] == "GET")
        request.Method = THttpMethod::Get;
    else if (parts[0] == "HEAD")
        request.Method = THttpMethod::Head;
    else if (parts[0] == "POST")
        request.Method = THttpMethod::Post;
    else
        return Refuse(THttpParse::NotAllowed);
    const QByteArray& target = parts[1];
    if (!target.startsWith('/') || !std::all_of(target.begin(), target.end(), IsTargetChar))
        return Refuse(THttpParse::BadRequest);
    // Only the first '?' divides: "/a?x=1?y" has the path "/a" and the query "x=1?y".
    const qsizetype question = target.indexOf('?');
    request.Path = question < 0 ? target : target.first(question);
    request.Query = question < 0 ? QByteArray() : target.sliced(question + 1);

    bool hasHost = false;
    bool hasLength = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Drops the '\r' that the split left; the last line has none, because the head was cut
        // before its final CRLF.
        const QByteArray line = lines[i].chopped(i + 1 < lines.size() ? 1 : 0);
        const qsizetype colon = line.indexOf(':');
        // No folded lines, no space before the colon, a name of token characters.
        if (colon <= 0 || !std::all_of(line.begin(), line.begin() + colon, IsTokenChar))
            return Refuse(THttpParse::BadRequest);
        // Header names are case-insensitive, so they are compared in lower case.
        const QByteArray name = line.first(colon).toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed();
        if (!std::all_of(value.begin(), value.end(), IsFieldValueChar))
            return Refuse(THttpParse::BadRequest);
        if (name == "host") {
            // A second Host is refused, even an equal one, whereas a repeated Origin or Upgrade
            // replaces the earlier value.
            if (hasHost)
                return Refuse(THttpParse::BadRequest);
            hasHost = true;
            request.Host = value;
        } else if (name == "origin") {
            request.Origin = value;
        } else if (name == "upgrade") {
            request.Upgrade = value.toLower() == "websocket";
        } else if (name == "transfer-encoding") {
            // Refused whatever its value: the body's length is taken from Content-Length alone.
            return Refuse(THttpParse::NotImplemented);
        } else if (name == "content-length") {
            const std::optional<qsizetype> length = LengthOf(value);
            // Two lengths are refused even when equal, so that the end of the body has one
            // reading.
            if (hasLength || !length)
                return Refuse(THttpParse::BadRequest);
            hasLength = true;
            if (*length > MaxHttpBody)
                return Refuse(THttpParse::BodyTooLarge);
            request.BodySize = *length;
        }
    }
    // HTTP/1.1 requires the host; every browser sends it.
    if (!hasHost && parts[2] == "HTTP/1.1")
        return Refuse(THttpParse::BadRequest);
    return THttpParsed{THttpParse::Complete, request};
}

int HttpStatusOf(THttpParse outcome)
{
    switch (outcome) {
    case THttpParse::NeedMore:
    case THttpParse::Complete:
        return 200;
    case THttpParse::BadRequest:
        return 400;
    case THttpParse::NotAllowed:
        return 405;
    case THttpParse::BodyTooLarge:
        return 413;
    case THttpParse::HeadTooLarge:
        return 431;
    case THttpParse::NotImplemented:
        return 501;
    case THttpParse::VersionRefused:
        return 505;
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return 400;
}

QByteArray HttpReason(int status)
{
    switch (status) {
    case 200:
        return "OK"_ba;
    case 303:
        return "See Other"_ba;
    case 400:
        return "Bad Request"_ba;
    case 403:
        return "Forbidden"_ba;
    case 404:
        return "Not Found"_ba;
    case 405:
        return "Method Not Allowed"_ba;
    case 408:
        return "Request Timeout"_ba;
    case 413:
        return "Content Too Large"_ba;
    case 429:
        return "Too Many Requests"_ba;
    case 431:
        return "Request Header Fields Too Large"_ba;
    case 501:
        return "Not Implemented"_ba;
    case 503:
        return "Service Unavailable"_ba;
    case 505:
        return "HTTP Version Not Supported"_ba;
    default:
        return "Error"_ba;
    }
}

QByteArray FormValue(QByteArrayView form, QByteArrayView name)
{
    QByteArray found;
    int count = 0;
    for (const QByteArray& pair : form.toByteArray().split('&')) {
        const qsizetype equals = pair.indexOf('=');
        // Names are compared as sent, without decoding; a pair without '=' counts as present with
        // an empty value.
        const QByteArray key = equals < 0 ? pair : pair.first(equals);
        if (key != name)
            continue;
        ++count;
        QByteArray value = equals < 0 ? QByteArray() : pair.sliced(equals + 1);
        // Done before the percent-decoding, so that an encoded plus survives: "a%2Bb+c" becomes
        // "a+b c".
        value.replace('+', ' ');
        found = QByteArray::fromPercentEncoding(value);
    }
    // Repeats are counted rather than the first or last taken; an empty result may therefore mean
    // absent, repeated or blank.
    return count == 1 ? found : QByteArray();
}
