#include "uQrCode.h"

#include <QByteArray>
#include <memory>
#include <qrencode.h>

TQrCode TQrCode::Encode(QByteArrayView text)
{
    TQrCode code;
    if (text.isEmpty())
        return code;
    // The smallest version that holds the text (0 lets the library choose).
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> encoded(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!encoded || encoded->width <= 0)
        return code;
    code.FSize = encoded->width;
    code.FDark.resize(size_t(code.FSize) * size_t(code.FSize));
    for (size_t i = 0; i < code.FDark.size(); ++i)
        code.FDark[i] = (encoded->data[i] & 1) != 0; // the low bit is the module's colour
    return code;
}

bool TQrCode::IsDark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= FSize || y >= FSize)
        return false;
    return FDark[size_t(y) * size_t(FSize) + size_t(x)];
}
