// TQrCode for builds without libqrencode (Windows): the code is made here (uQrMatrix).
#include "uQrCode.h"
#include "uQrMatrix.h"

TQrCode TQrCode::Encode(QByteArrayView text)
{
    TQrCode code;
    const TQrMatrix matrix = TQrMatrix::Encode(text);
    code.FSize = matrix.Size;
    code.FDark = matrix.Dark;
    return code;
}

bool TQrCode::IsDark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= FSize || y >= FSize)
        return false;
    return FDark[size_t(y) * size_t(FSize) + size_t(x)];
}
