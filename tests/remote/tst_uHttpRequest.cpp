/*
 * Checks the parsing of an HTTP request head and of form values on plain byte strings, with no
 * socket involved. ParseHttpHead gets the bytes received so far and answers with an outcome:
 * complete, more needed, or one of several refusals. The request's fields are compared for
 * complete heads. FormValue is then checked on strings in the form that queries and command bodies
 * share.
 */
#include "uHttpRequest.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestHttpRequest : public QObject
{
    Q_OBJECT

private slots:
    void readsAHead_data();
    void readsAHead();
    void boundsTheHead();
    void formValues_data();
    void formValues();
};

// For outcomes other than Complete, the path, query and body columns are filler: readsAHead
// returns before it compares them.
void TestHttpRequest::readsAHead_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<THttpParse>("outcome");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<qsizetype>("body");

    // Ends with its own line break, so a row adds just one more "\r\n" to close the head.
    const QByteArray host = "Host: 127.0.0.1:8765\r\n"_ba;
    QTest::newRow("page") << "GET /?t=abc HTTP/1.1\r\n"_ba + host + "\r\n"_ba
                          << THttpParse::Complete << "/"_ba
                          << "t=abc"_ba << qsizetype(0);
    // Five bytes are announced and three have come, yet the outcome is Complete: it speaks of the
    // head alone. BodySize is the announced length, so the caller still has to wait for the other
    // two bytes.
    QTest::newRow("command with its body, more to come")
        << "POST /cmd?t=x HTTP/1.1\r\n"_ba + host + "Content-Length: 5\r\n\r\nc=r"_ba
        << THttpParse::Complete << "/cmd"_ba
        << "t=x"_ba << qsizetype(5);
    QTest::newRow("HTTP/1.0 needs no host")
        << "HEAD / HTTP/1.0\r\n\r\n"_ba << THttpParse::Complete << "/"_ba
        << ""_ba << qsizetype(0);
    // The last header line is whole but the blank line has not come, so another header could still
    // follow.
    QTest::newRow("half a head") << "GET / HTTP/1.1\r\nHost: a\r\n"_ba << THttpParse::NeedMore
                                 << ""_ba
                                 << ""_ba << qsizetype(0);
    QTest::newRow("no host") << "GET / HTTP/1.1\r\n\r\n"_ba << THttpParse::BadRequest << ""_ba
                             << ""_ba << qsizetype(0);
    QTest::newRow("two hosts") << "GET / HTTP/1.1\r\n"_ba + host + host + "\r\n"_ba
                               << THttpParse::BadRequest << ""_ba
                               << ""_ba << qsizetype(0);
    // The bytes do contain "\r\n\r\n", so the head counts as ended and must be refused for its
    // bare line feeds, not left waiting for more.
    QTest::newRow("bare line feeds")
        << "GET / HTTP/1.1\nHost: a\n\r\n\r\n"_ba << THttpParse::BadRequest << ""_ba
        << ""_ba << qsizetype(0);
    // The host line already ends in a line break, so " more" begins a new line with a space, the
    // old way of continuing a header.
    QTest::newRow("folded header")
        << "GET / HTTP/1.1\r\n"_ba + host + " more\r\n\r\n"_ba << THttpParse::BadRequest << ""_ba
        << ""_ba << qsizetype(0);
    QTest::newRow("space before colon")
        << "GET / HTTP/1.1\r\nHost : a\r\n\r\n"_ba << THttpParse::BadRequest << ""_ba
        << ""_ba << qsizetype(0);
    QTest::newRow("absolute target")
        << "GET http://a/ HTTP/1.1\r\n"_ba + host + "\r\n"_ba << THttpParse::BadRequest << ""_ba
        << ""_ba << qsizetype(0);
    QTest::newRow("control byte in target")
        << "GET /\x01 HTTP/1.1\r\n"_ba + host + "\r\n"_ba << THttpParse::BadRequest << ""_ba
        << ""_ba << qsizetype(0);
    QTest::newRow("other method") << "DELETE / HTTP/1.1\r\n"_ba + host + "\r\n"_ba
                                  << THttpParse::NotAllowed << ""_ba
                                  << ""_ba << qsizetype(0);
    // This head also has an unknown method, a target that is no path and no Host. Expecting
    // VersionRefused fixes the order of the checks: the version is judged before these.
    QTest::newRow("HTTP/2 preface")
        << "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"_ba << THttpParse::VersionRefused << ""_ba
        << ""_ba << qsizetype(0);
    QTest::newRow("HTTP/1.2") << "GET / HTTP/1.2\r\n"_ba + host + "\r\n"_ba
                              << THttpParse::VersionRefused << ""_ba
                              << ""_ba << qsizetype(0);
    QTest::newRow("chunked body") << "POST /cmd HTTP/1.1\r\n"_ba + host +
                                         "Transfer-Encoding: chunked\r\n\r\n"_ba
                                  << THttpParse::NotImplemented << ""_ba
                                  << ""_ba << qsizetype(0);
    // Refused although the two values agree: a repeated length is an error in itself.
    QTest::newRow("two lengths") << "POST /cmd HTTP/1.1\r\n"_ba + host +
                                        "Content-Length: 1\r\nContent-Length: 1\r\n\r\n"_ba
                                 << THttpParse::BadRequest << ""_ba
                                 << ""_ba << qsizetype(0);
    QTest::newRow("negative length")
        << "POST /cmd HTTP/1.1\r\n"_ba + host + "Content-Length: -1\r\n\r\n"_ba
        << THttpParse::BadRequest << ""_ba
        << ""_ba << qsizetype(0);
    // Twenty nines exceed even an unsigned 64-bit integer (about 1.8e19). The number cannot be
    // read, so the outcome is BadRequest and not BodyTooLarge.
    QTest::newRow("length past every integer")
        << "POST /cmd HTTP/1.1\r\n"_ba + host + "Content-Length: 99999999999999999999\r\n\r\n"_ba
        << THttpParse::BadRequest << ""_ba
        << ""_ba << qsizetype(0);
    // No body byte is present: the announced length alone is enough to refuse.
    QTest::newRow("huge body announced")
        << "POST /cmd HTTP/1.1\r\n"_ba + host + "Content-Length: 1048576\r\n\r\n"_ba
        << THttpParse::BodyTooLarge << ""_ba
        << ""_ba << qsizetype(0);
    // With Host, the head holds MaxHttpHeaders + 1 headers, one over the number allowed.
    QByteArray many = "GET / HTTP/1.1\r\n"_ba + host;
    for (int i = 0; i < MaxHttpHeaders; ++i)
        many += "X-" + QByteArray::number(i) + ": 1\r\n";
    QTest::newRow("too many headers") << many + "\r\n"_ba << THttpParse::HeadTooLarge << ""_ba
                                      << ""_ba << qsizetype(0);
}

void TestHttpRequest::readsAHead()
{
    QFETCH(QByteArray, received);
    QFETCH(THttpParse, outcome);

    const THttpParsed parsed = ParseHttpHead(received);
    QCOMPARE(parsed.Outcome, outcome);
    // A refused or unfinished head has no request to compare.
    if (outcome != THttpParse::Complete)
        return;
    QTEST(parsed.Request.Path, "path");
    QTEST(parsed.Request.Query, "query");
    QTEST(parsed.Request.BodySize, "body");
    // HeadSize counts the four bytes of the final "\r\n\r\n", so it is also the offset of the
    // body. For "HEAD / HTTP/1.0" the blank line is found at 15 and HeadSize is 19.
    QCOMPARE(parsed.Request.HeadSize, received.indexOf("\r\n\r\n") + 4);
}

void TestHttpRequest::boundsTheHead()
{
    // An endless header is refused as soon as it passes the bound, not read on.
    const QByteArray start = "GET / HTTP/1.1\r\nX-Long: "_ba;
    // The lengths add up to MaxHttpHead - 1, one byte short of the bound, so the parser must still
    // ask for more.
    QCOMPARE(
        ParseHttpHead(QByteArray(start + QByteArray(MaxHttpHead - start.size() - 1, 'a'))).Outcome,
        THttpParse::NeedMore);
    QCOMPARE(ParseHttpHead(QByteArray(start + QByteArray(MaxHttpHead, 'a'))).Outcome,
             THttpParse::HeadTooLarge);
    // A head that ends past the bound is refused even when whole.
    QCOMPARE(
        ParseHttpHead(QByteArray(start + QByteArray(MaxHttpHead, 'a') + "\r\nHost: a\r\n\r\n"_ba))
            .Outcome,
        THttpParse::HeadTooLarge);

    // The value is written "WebSocket" in mixed case and must still set Upgrade. Host and Origin
    // keep their port, without which two origins on one address would look the same.
    const THttpParsed upgrade =
        ParseHttpHead("GET /live?t=1 HTTP/1.1\r\nHost: h:1\r\nUpgrade: WebSocket\r\n"
                      "Origin: http://h:1\r\n\r\n"_ba);
    QCOMPARE(upgrade.Outcome, THttpParse::Complete);
    QVERIFY(upgrade.Request.Upgrade);
    QCOMPARE(upgrade.Request.Host, "h:1"_ba);
    QCOMPARE(upgrade.Request.Origin, "http://h:1"_ba);
}

void TestHttpRequest::formValues_data()
{
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("alone") << "t=abc"_ba
                           << "abc"_ba;
    QTest::newRow("among others") << "x=1&t=abc&y=2"_ba
                                  << "abc"_ba;
    // Both form encodings in one value: %2D gives "-" and "+" gives a space.
    QTest::newRow("percent-encoded") << "t=a%2Db+c"_ba
                                     << "a-b c"_ba;
    // A missing name and a name without a value both give an empty result, so a caller cannot tell
    // them apart.
    QTest::newRow("absent") << "x=1"_ba
                            << ""_ba;
    QTest::newRow("named only") << "t"_ba
                                << ""_ba;
    // Neither the first nor the last value wins. A name given twice counts as not given, so two
    // readers of the same form cannot settle on different values.
    QTest::newRow("twice") << "t=abc&t=abd"_ba
                           << ""_ba;
    // The whole name has to match, not just its end.
    QTest::newRow("a longer name") << "tt=abc"_ba
                                   << ""_ba;
}

void TestHttpRequest::formValues()
{
    QFETCH(QByteArray, form);
    // QTEST compares the result with the current row's "value" column.
    QTEST(FormValue(form, "t"), "value");
}

QTEST_GUILESS_MAIN(TestHttpRequest)
#include "tst_uHttpRequest.moc"
