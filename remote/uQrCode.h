#pragma once

#include <QByteArrayView>
#include <vector>

// A QR code's modules, dark or light, row by row, without the quiet zone around it.
class TQrCode
{
public:
    // The code of `text` (bytes, level M: still read with a smudge or a glare); an empty code
    // when the text does not fit in one.
    static TQrCode Encode(QByteArrayView text);

    int Size() const { return FSize; } // modules on a side; 0 for an empty code
    bool IsEmpty() const { return FSize == 0; }
    bool IsDark(int x, int y) const;

private:
    int FSize = 0;
    std::vector<bool> FDark;
};
