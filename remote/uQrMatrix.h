#pragma once

#include <QByteArrayView>
#include <vector>

// A QR code made here, for builds without libqrencode (Windows): the text in byte mode at
// error-correction level M, in the smallest of versions 1 to 10 that holds it (up to 213 bytes:
// a page's address is some 60), with the mask of least penalty. TQrCode::Encode is made on it
// there (uQrCodeBuiltIn.cpp).
struct TQrMatrix
{
    // The most bytes a code holds here: version 10 at level M.
    static constexpr int MaxBytes = 213;
    // Leaves the mask to the penalty rules.
    static constexpr int AnyMask = -1;

    int Size = 0;           // modules on a side; 0 when the text is empty or does not fit
    int Mask = 0;           // the data mask used, 0 to 7
    std::vector<bool> Dark; // row by row, Size * Size

    // The code of `text`; `mask` forces a mask (0 to 7), to compare codes module by module.
    static TQrMatrix Encode(QByteArrayView text, int mask = AnyMask);

    bool IsDark(int x, int y) const { return Dark[size_t(y) * size_t(Size) + size_t(x)]; }
};
