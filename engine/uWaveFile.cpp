/*
 * Walks the chunks of a RIFF WAVE stream to find its format and samples, and rebuilds such a file
 * with silence at its end. ReadWaveHeader does the walk; the path check opens a file and hands it
 * over, and the rebuild wraps bytes in memory and does the same, so both judge by the same rules.
 * The helpers share the device's position as their only state: each must leave it where the next
 * chunk header starts, or the walk reads garbage as tags.
 */
#include "uWaveFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace {

constexpr quint16 WAVE_FORMAT_PCM = 0x0001;
constexpr quint16 WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// A file of a few hundred chunks is already absurd; this bounds the walk over a hostile file.
constexpr int MaxChunks = 1024;

struct TChunkHeader
{
    std::array<char, 4> Tag{};
    quint32 Size = 0;
};

// Both a short read and an error (-1) differ from count, so either gives false.
bool ReadExactly(QIODevice& device, char* buffer, qint64 count)
{
    return device.read(buffer, count) == count;
}

bool ReadChunkHeader(QIODevice& device, TChunkHeader& header)
{
    char raw[8];
    if (!ReadExactly(device, raw, sizeof raw))
        return false;
    std::copy(raw, raw + 4, header.Tag.begin());
    header.Size = qFromLittleEndian<quint32>(raw + 4);
    return true;
}

bool IsTag(const std::array<char, 4>& tag, const char (&expected)[5])
{
    return std::equal(tag.begin(), tag.end(), expected);
}

bool Skip(QIODevice& device, qint64 count)
{
    // A seek may land past the end of a file and still succeed; the next header read then fails
    // and ends the walk.
    if (!device.isSequential())
        return device.seek(device.pos() + count);
    return device.skip(count) == count;
}

// Moves past the body of a chunk of the given size and its pad byte, if any.
bool SkipChunk(QIODevice& device, quint32 size)
{
    // Chunks start on even offsets: a size of 5 moves 6 bytes, a size of 6 moves 6. Widening first
    // keeps 0xFFFFFFFF + 1 from wrapping to 0.
    return Skip(device, qint64(size) + (size & 1));
}

TWaveProblem ReadFormat(QIODevice& device, quint32 size, TWaveFormat& format)
{
    // The fields up to BitsPerSample take 16 bytes, so a smaller chunk cannot hold them.
    if (size < 16)
        return TWaveProblem::NoFormat;
    char raw[40] = {};
    // Reads no more than the buffer holds and leaves the rest to the skip below: a size of 18
    // reads 18 and skips 0, a size of 50 reads 40 and skips 10.
    const qint64 wanted = qMin<qint64>(size, sizeof raw);
    if (!ReadExactly(device, raw, wanted))
        return TWaveProblem::NoFormat;
    format.FormatTag = qFromLittleEndian<quint16>(raw);
    format.Channels = qFromLittleEndian<quint16>(raw + 2);
    format.SampleRate = qFromLittleEndian<quint32>(raw + 4);
    format.ByteRate = qFromLittleEndian<quint32>(raw + 8);
    format.BlockAlign = qFromLittleEndian<quint16>(raw + 12);
    format.BitsPerSample = qFromLittleEndian<quint16>(raw + 14);
    // WAVEFORMATEXTENSIBLE: cbSize, valid bits, channel mask, then the sub-format GUID whose
    // first two bytes are the format tag it stands for.
    if (format.FormatTag == WAVE_FORMAT_EXTENSIBLE && size >= 40)
        format.SubFormatTag = qFromLittleEndian<quint16>(raw + 24);
    // A short read of what follows shows up as a missing chunk header on the next step.
    Skip(device, qint64(size) - wanted + (size & 1));
    return TWaveProblem::None;
}

bool IsPlayablePcm(const TWaveFormat& f)
{
    const bool pcm = f.FormatTag == WAVE_FORMAT_PCM ||
                     (f.FormatTag == WAVE_FORMAT_EXTENSIBLE && f.SubFormatTag == WAVE_FORMAT_PCM);
    if (!pcm || f.Channels == 0 || f.SampleRate == 0)
        return false;
    if (f.BitsPerSample != 8 && f.BitsPerSample != 16)
        return false;
    // A frame must be packed without padding: 16-bit stereo needs 2 * (16 / 8) = 4 bytes. As
    // Channels is not 0 here, this also keeps BlockAlign above 0 for the remainder taken later.
    return f.BlockAlign == f.Channels * (f.BitsPerSample / 8);
}

} // namespace

TWaveProblem ReadWaveHeader(QIODevice& device, TWaveFormat* format)
{
    char riff[12];
    if (!ReadExactly(device, riff, sizeof riff) || std::string_view(riff, 4) != "RIFF" ||
        std::string_view(riff + 8, 4) != "WAVE")
        return TWaveProblem::NotRiffWave;

    TWaveFormat found;
    bool haveFormat = false;
    for (int i = 0; i < MaxChunks; ++i) {
        TChunkHeader chunk;
        if (!ReadChunkHeader(device, chunk))
            break;
        if (IsTag(chunk.Tag, "fmt ")) {
            if (const TWaveProblem problem = ReadFormat(device, chunk.Size, found);
                problem != TWaveProblem::None)
                return problem;
            haveFormat = true;
        } else if (IsTag(chunk.Tag, "data")) {
            // The format must come first: the walk stops at the data chunk and never looks behind
            // it.
            if (!haveFormat)
                return TWaveProblem::NoFormat;
            if (!IsPlayablePcm(found))
                return TWaveProblem::NotPcm;
            // The chunk header has just been read, so the position is that of the first sample.
            found.DataOffset = device.pos();
            found.DataSize = chunk.Size;
            // Only the samples actually there count: a header may promise more than the file has.
            const qint64 available =
                device.isSequential() ? device.bytesAvailable() : device.size() - device.pos();
            // Less than one whole frame counts as no data: 3 bytes left with a BlockAlign of 4
            // gives NoData.
            if (chunk.Size == 0 || available < found.BlockAlign)
                return TWaveProblem::NoData;
            // Written on success only; after a problem the caller's structure is unchanged.
            if (format)
                *format = found;
            return TWaveProblem::None;
        } else if (!SkipChunk(device, chunk.Size)) {
            break;
        }
    }
    // The walk ended without a data chunk. A missing or unsuitable format is reported ahead of the
    // missing samples.
    if (!haveFormat)
        return TWaveProblem::NoFormat;
    return IsPlayablePcm(found) ? TWaveProblem::NoData : TWaveProblem::NotPcm;
}

TWaveProblem CheckWaveFile(const QString& path, TWaveFormat* format)
{
    if (path.isEmpty())
        return TWaveProblem::Missing;
    const QFileInfo info(path);
    if (!info.exists())
        return TWaveProblem::Missing;
    if (!info.isFile())
        return TWaveProblem::NotAFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TWaveProblem::Unreadable;
    return ReadWaveHeader(file, format);
}

QByteArray PcmWaveWithTrailingSilence(const QByteArray& wav, int silenceMilliseconds)
{
    QBuffer buffer;
    buffer.setData(wav);
    buffer.open(QIODevice::ReadOnly);
    TWaveFormat f;
    if (ReadWaveHeader(buffer, &f) != TWaveProblem::None)
        return {};

    // The smaller of the promised and the present size, then cut to whole frames: 1003 bytes with
    // a BlockAlign of 4 keep 1000.
    const qint64 held = qMin<qint64>(f.DataSize, wav.size() - f.DataOffset);
    const qint64 samples = held - held % f.BlockAlign;
    // Counts whole frames before multiplying by their size, so the silence never splits a frame:
    // 250 ms at 44100 Hz is 11025 frames, or 44100 bytes at 4 bytes each. A negative length adds
    // nothing.
    const qint64 silence =
        qint64(f.SampleRate) * qMax(0, silenceMilliseconds) / 1000 * f.BlockAlign;
    const qint64 dataSize = samples + silence;
    // The RIFF size must fit its 32 bits, pad byte included.
    if (dataSize + 36 + 1 > qint64(std::numeric_limits<quint32>::max()))
        return {};

    QByteArray out;
    out.reserve(qsizetype(44 + dataSize + 1));
    // RIFF numbers are little-endian, whatever the byte order of the machine.
    auto put16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    auto put32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    out.append("RIFF", 4);
    // Counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's header, then the samples and pad. A dataSize of 101 gives 36 + 101 + 1 = 138.
    put32(quint32(36 + dataSize + (dataSize & 1)));
    out.append("WAVEfmt ", 8);
    put32(16);
    put16(WAVE_FORMAT_PCM);
    put16(f.Channels);
    put32(f.SampleRate);
    put32(f.SampleRate * f.BlockAlign);
    put16(f.BlockAlign);
    put16(f.BitsPerSample);
    out.append("data", 4);
    // The pad byte is left out here, although the RIFF size includes it.
    put32(quint32(dataSize));
    out.append(wav.constData() + f.DataOffset, qsizetype(samples));
    // Silence is the mid-level: 128 for unsigned 8-bit samples, 0 for signed 16-bit ones.
    out.append(qsizetype(silence), f.BitsPerSample == 8 ? char(0x80) : char(0));
    if (dataSize & 1)
        out.append('\0');
    return out;
}
