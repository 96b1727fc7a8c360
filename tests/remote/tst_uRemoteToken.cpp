/*
 * Checks the two token functions of the remote: SameToken must accept only an equal, non-empty
 * token, and NewRemoteToken must give a fresh base64url string of a set length. The comparison
 * runs over a table of rows, each with its expected answer, while the generator runs a thousand
 * times in one process. The two tests share no state.
 */
#include "uRemoteToken.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRemoteToken : public QObject
{
    Q_OBJECT

private slots:
    void tokens_data();
    void tokens();
    void freshTokens();
};

void TestRemoteToken::tokens_data()
{
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<bool>("same");

    QTest::newRow("same") << "AbC-_9"_ba
                          << "AbC-_9"_ba << true;
    QTest::newRow("last byte") << "AbC-_8"_ba
                               << "AbC-_9"_ba << false;
    QTest::newRow("first byte") << "bbC-_9"_ba
                                << "AbC-_9"_ba << false;
    QTest::newRow("prefix") << "AbC"_ba
                            << "AbC-_9"_ba << false;
    QTest::newRow("longer") << "AbC-_9x"_ba
                            << "AbC-_9"_ba << false;
    QTest::newRow("nothing given") << ""_ba
                                   << "AbC-_9"_ba << false;
    // A stopped remote has no token: nothing matches it, not even nothing.
    QTest::newRow("no token") << ""_ba
                              << ""_ba << false;
    // The _ba literal keeps its explicit zero, so 7 bytes are given against 6; a comparison that
    // stopped at a zero byte, as C strings do, would find them equal.
    QTest::newRow("a zero byte") << "AbC-_9\0"_ba
                                 << "AbC-_9"_ba << false;
}

void TestRemoteToken::tokens()
{
    QFETCH(QByteArray, given);
    QFETCH(QByteArray, token);
    QTEST(SameToken(given, token), "same");
}

void TestRemoteToken::freshTokens()
{
    QSet<QByteArray> seen;
    for (int i = 0; i < 1000; ++i) {
        const QByteArray token = NewRemoteToken();
        QCOMPARE(token.size(), RemoteTokenBits / 6);
        QVERIFY2(std::all_of(token.begin(), token.end(),
                             [](char c) { return std::isalnum(uchar(c)) || c == '-' || c == '_'; }),
                 token.constData());
        // A base64 character carries 6 bits and a byte 8, so the same bit count gives both
        // lengths.
        QCOMPARE(QByteArray::fromBase64(token, QByteArray::Base64UrlEncoding).size(),
                 RemoteTokenBits / 8);
        seen.insert(token);
    }
    QCOMPARE(seen.size(), 1000);
}

QTEST_GUILESS_MAIN(TestRemoteToken)
#include "tst_uRemoteToken.moc"
