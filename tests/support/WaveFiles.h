#pragma once

// WAV files of a tone in any PCM layout, for the sound cues to play, and writing them where a
// test wants them.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

// The layout of a WAV file's samples.
struct TWaveLayout
{
    quint16 Tag = 1; // 1 integer PCM, 3 IEEE float
    quint16 Channels = 1;
    quint32 Rate = 44100;
    quint16 Bits = 16;         // significant bits of a sample
    quint16 ContainerBits = 0; // bits a sample takes, when more than Bits (extensible only)
    bool Extensible = false;   // WAVEFORMATEXTENSIBLE, with Tag as its sub-format
};

// A WAV file of a steady tone at `amplitude` of full scale on every channel, with 5 ms fades
// at both ends.
inline QByteArray ToneWave(const TWaveLayout& layout, double frequency, double seconds,
                           double amplitude = 0.5)
{
    const int container = layout.ContainerBits ? layout.ContainerBits : layout.Bits;
    const int bytes = container / 8;
    const auto frames = qint64(seconds * layout.Rate);
    const int align = bytes * layout.Channels;
    QByteArray data(qsizetype(frames * align), Qt::Uninitialized);
    char* p = data.data();
    for (qint64 i = 0; i < frames; ++i) {
        const double t = double(i) / layout.Rate;
        const double fade = std::min({1.0, t / 0.005, (seconds - t) / 0.005});
        const double v = amplitude * fade * std::sin(2 * std::numbers::pi * frequency * t);
        for (int c = 0; c < layout.Channels; ++c, p += bytes) {
            if (layout.Tag == 3 && bytes == 4) {
                const float f = float(v);
                quint32 bits;
                std::memcpy(&bits, &f, 4);
                qToLittleEndian(bits, p);
            } else if (layout.Tag == 3) {
                quint64 bits;
                std::memcpy(&bits, &v, 8);
                qToLittleEndian(bits, p);
            } else if (bytes == 1) {
                *p = char(quint8(std::lround(128 + 127 * v)));
            } else {
                // Left-justified in its container, as WAV files keep them.
                const auto full =
                    qint64(std::lround(v * double((qint64(1) << (layout.Bits - 1)) - 1)));
                const quint64 word = quint64(full) << (container - layout.Bits);
                for (int b = 0; b < bytes; ++b)
                    p[b] = char((word >> (8 * b)) & 0xFF);
            }
        }
    }
    QByteArray fmt;
    auto put16 = [](QByteArray& out, quint16 v) {
        out.append(char(v & 0xFF)).append(char(v >> 8));
    };
    auto put32 = [&](QByteArray& out, quint32 v) {
        put16(out, quint16(v & 0xFFFF));
        put16(out, quint16(v >> 16));
    };
    put16(fmt, layout.Extensible ? 0xFFFE : layout.Tag);
    put16(fmt, layout.Channels);
    put32(fmt, layout.Rate);
    put32(fmt, layout.Rate * quint32(align));
    put16(fmt, quint16(align));
    put16(fmt, quint16(container));
    if (layout.Extensible) {
        put16(fmt, 22);
        put16(fmt, layout.Bits);
        put32(fmt, 0);
        put16(fmt, layout.Tag);
        fmt.append(QByteArray::fromHex("000000001000800000aa00389b71"));
    }
    QByteArray wav("RIFF");
    put32(wav, quint32(4 + 8 + fmt.size() + 8 + data.size() + (data.size() & 1)));
    wav.append("WAVEfmt ");
    put32(wav, quint32(fmt.size()));
    wav.append(fmt).append("data");
    put32(wav, quint32(data.size()));
    wav.append(data);
    if (data.size() & 1)
        wav.append('\0');
    return wav;
}

// Writes `bytes` whole to `path` and returns the path; the test ends at once when it cannot.
inline QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
