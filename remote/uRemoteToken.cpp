/*
 * Makes the random token of a remote and checks a given one against it without stopping at the
 * first difference.
 */
#include "uRemoteToken.h"

#include <QRandomGenerator>
#include <array>

QByteArray NewRemoteToken()
{
    std::array<quint32, RemoteTokenBits / 32 + 1> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    // 18 of the 20 random bytes are kept, a multiple of three, hence no padding.
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), RemoteTokenBits / 8);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool SameToken(QByteArrayView given, QByteArrayView token)
{
    // Every byte of the token is looked at, whatever the length given.
    unsigned difference = given.size() == token.size() ? 0U : 1U;
    for (qsizetype i = 0; i < token.size(); ++i) {
        const char g = i < given.size() ? given[i] : '\0';
        difference |= static_cast<unsigned char>(g ^ token[i]);
    }
    // Without this test, an empty token would match an empty input.
    return difference == 0 && !token.isEmpty();
}
