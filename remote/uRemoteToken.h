#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The bits of randomness in a remote's token: more than anyone can guess, few enough for a QR
// code a phone reads from across the room.
inline constexpr int RemoteTokenBits = 144;

// A fresh token for the remote: RemoteTokenBits from the system's random source, written as
// URL-safe Base64 without padding (24 characters), so that it goes into an address as it is.
QByteArray NewRemoteToken();

// Whether `given` is `token`. The comparison takes the same time wherever the two first differ,
// so that timing the refusals tells nothing about the token.
bool SameToken(QByteArrayView given, QByteArrayView token);
