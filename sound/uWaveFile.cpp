#include "uWaveFile.h"

#include "uRegularFile.h"

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace {

constexpr quint16 WAVE_FORMAT_PCM = 0x0001;
constexpr quint16 WAVE_FORMAT_IEEE_FLOAT = 0x0003;
constexpr quint16 WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// A file of a few hundred chunks is already absurd; this bounds the walk over a hostile file.
constexpr int MaxChunks = 1024;
// What a "data" chunk's size says when the program that wrote it could not go back to fill it in.
constexpr quint32 UnknownSize = 0xFFFFFFFF;
// Bytes of samples looked at a time for numbers that are not.
constexpr qint64 ScanBlockBytes = 64 * 1024;

struct TChunkHeader
{
    std::array<char, 4> Tag{};
    quint32 Size = 0;
};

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

// Bytes left in the device after its current position.
qint64 Remaining(const QIODevice& device)
{
    return device.isSequential() ? device.bytesAvailable() : device.size() - device.pos();
}

bool Skip(QIODevice& device, qint64 count)
{
    if (!device.isSequential())
        return device.seek(device.pos() + count);
    return device.skip(count) == count;
}

TWaveProblem ReadFormat(QIODevice& device, quint32 size, TWaveFormat& format)
{
    if (size < 16)
        return TWaveProblem::NoFormat;
    if (qint64(size) > Remaining(device))
        return TWaveProblem::Truncated;
    char raw[40] = {};
    const qint64 wanted = qMin<qint64>(size, sizeof raw);
    if (!ReadExactly(device, raw, wanted))
        return TWaveProblem::NoFormat;
    format.FormatTag = qFromLittleEndian<quint16>(raw);
    format.Channels = qFromLittleEndian<quint16>(raw + 2);
    format.SampleRate = qFromLittleEndian<quint32>(raw + 4);
    format.BlockAlign = qFromLittleEndian<quint16>(raw + 12);
    format.BitsPerSample = qFromLittleEndian<quint16>(raw + 14);
    // WAVEFORMATEXTENSIBLE: cbSize, valid bits, channel mask, then the sub-format GUID whose
    // first two bytes are the format tag it stands for.
    format.SubFormatTag = 0;
    format.ChannelMask = 0;
    if (format.FormatTag == WAVE_FORMAT_EXTENSIBLE && size >= 40) {
        format.ChannelMask = qFromLittleEndian<quint32>(raw + 20);
        format.SubFormatTag = qFromLittleEndian<quint16>(raw + 24);
    }
    // A pad byte missing at the very end shows up as the end of the walk.
    Skip(device, qMin(qint64(size) - wanted + (size & 1), Remaining(device)));
    return TWaveProblem::None;
}

// Settles the encoding of the samples, or says why they cannot be played.
TWaveProblem CheckSamples(TWaveFormat& f)
{
    const quint16 tag = f.FormatTag == WAVE_FORMAT_EXTENSIBLE ? f.SubFormatTag : f.FormatTag;
    if (tag != WAVE_FORMAT_PCM && tag != WAVE_FORMAT_IEEE_FLOAT)
        return TWaveProblem::Compressed;
    if (f.Channels == 0 || f.BlockAlign == 0 || f.BlockAlign % f.Channels != 0)
        return TWaveProblem::OutOfRange;
    if (f.Channels > MaxChannels)
        return TWaveProblem::TooManyChannels;
    if (f.SampleRate < MinSampleRate || f.SampleRate > MaxSampleRate)
        return TWaveProblem::RateOutOfRange;
    const int bytes = f.SampleBytes();
    if (f.BitsPerSample == 0 || f.BitsPerSample > 8 * bytes)
        return TWaveProblem::NotPcm;
    if (tag == WAVE_FORMAT_IEEE_FLOAT) {
        if ((bytes != 4 && bytes != 8) || f.BitsPerSample != 8 * bytes)
            return TWaveProblem::NotPcm;
        f.Encoding = TSampleEncoding::Float;
        return TWaveProblem::None;
    }
    if (bytes > 4)
        return TWaveProblem::NotPcm;
    f.Encoding = bytes == 1 ? TSampleEncoding::Unsigned : TSampleEncoding::Signed;
    return TWaveProblem::None;
}

} // namespace

TWaveProblem ReadWaveHeader(QIODevice& device, TWaveFormat* format)
{
    char riff[12];
    if (!ReadExactly(device, riff, sizeof riff) || std::string_view(riff, 4) != "RIFF" ||
        std::string_view(riff + 8, 4) != "WAVE")
        return TWaveProblem::NotRiffWave;

    TWaveFormat found;
    // What was read of the header goes to the caller, refused or not.
    auto finish = [&](TWaveProblem problem) {
        if (format)
            *format = found;
        return problem;
    };
    bool haveFormat = false;
    for (int i = 0; i < MaxChunks; ++i) {
        TChunkHeader chunk;
        if (!ReadChunkHeader(device, chunk))
            break;
        if (IsTag(chunk.Tag, "fmt ")) {
            if (const TWaveProblem problem = ReadFormat(device, chunk.Size, found);
                problem != TWaveProblem::None)
                return finish(problem);
            haveFormat = true;
        } else if (IsTag(chunk.Tag, "data")) {
            if (!haveFormat)
                return finish(TWaveProblem::NoFormat);
            if (const TWaveProblem problem = CheckSamples(found); problem != TWaveProblem::None)
                return finish(problem);
            // A WAV file written to a pipe (ffmpeg, sox) says 0, 0xFFFFFFFF or the size it
            // hoped to reach: its samples are whatever follows, up to the end of the file.
            const qint64 left = Remaining(device);
            qint64 size = chunk.Size;
            if (chunk.Size == 0 || chunk.Size == UnknownSize || size > left)
                size = left;
            found.DataOffset = device.pos();
            found.DataSize = size - size % found.BlockAlign;
            if (found.DataSize == 0)
                return finish(TWaveProblem::NoData);
            return finish(TWaveProblem::None);
        } else {
            // A chunk the cues do not need; the walk stays within the file.
            const qint64 size = qint64(chunk.Size);
            if (size > Remaining(device))
                return finish(TWaveProblem::Truncated);
            if (!Skip(device, qMin(size + (size & 1), Remaining(device))))
                break;
        }
    }
    if (!haveFormat)
        return finish(TWaveProblem::NoFormat);
    const TWaveProblem problem = CheckSamples(found);
    return finish(problem != TWaveProblem::None ? problem : TWaveProblem::NoData);
}

std::optional<bool> SamplesAreNumbers(QIODevice& device, const TWaveFormat& format,
                                      const TCheckProgress& progress)
{
    if (format.Encoding != TSampleEncoding::Float)
        return true;
    const int bytes = format.SampleBytes();
    QByteArray block;
    for (qint64 left = format.DataSize; left > 0;) {
        if (progress && !progress(format.DataSize - left, format.DataSize))
            return std::nullopt;
        block.resize(qsizetype(std::min(left, ScanBlockBytes - ScanBlockBytes % bytes)));
        const qint64 read = device.read(block.data(), block.size());
        if (read <= 0)
            break; // the file has shrunk: what is left is not played either
        const char* p = block.constData();
        for (const char* end = p + (read - read % bytes); p != end; p += bytes) {
            const bool number = bytes == 4 ? std::isfinite(qFromLittleEndian<float>(p))
                                           : std::isfinite(qFromLittleEndian<double>(p));
            if (!number)
                return false;
        }
        left -= read;
    }
    if (progress)
        progress(format.DataSize, format.DataSize);
    return true;
}

QString CompressedFormatName(quint16 formatTag)
{
    switch (formatTag) {
    case 0x0002:
    case 0x0011:
    case 0x0064:
        return QStringLiteral("ADPCM");
    case 0x0006:
        return QStringLiteral("A-law");
    case 0x0007:
        return QStringLiteral("µ-law");
    case 0x0022:
        return QStringLiteral("TrueSpeech");
    case 0x0031:
        return QStringLiteral("GSM");
    case 0x0050:
        return QStringLiteral("MPEG");
    case 0x0055:
        return QStringLiteral("MP3");
    case 0x00FF:
    case 0x1610:
        return QStringLiteral("AAC");
    case 0x0160:
    case 0x0161:
    case 0x0162:
    case 0x0163:
        return QStringLiteral("WMA");
    case 0x2000:
        return QStringLiteral("AC-3");
    case 0xF1AC:
        return QStringLiteral("FLAC");
    default:
        break;
    }
    return {};
}

std::unique_ptr<QFile> OpenWaveFile(const QString& path, TWaveProblem& problem,
                                    QIODevice::OpenMode flags)
{
    if (path.isEmpty()) {
        problem = TWaveProblem::Missing;
        return {};
    }
    TFileOpen opened = OpenRegularFile(path, flags);
    switch (opened.Status) {
    case TFileOpen::TStatus::Opened:
        problem = TWaveProblem::None;
        return std::move(opened.File);
    case TFileOpen::TStatus::Absent:
        problem = TWaveProblem::Missing;
        break;
    case TFileOpen::TStatus::NotRegular:
        problem = TWaveProblem::NotAFile;
        break;
    case TFileOpen::TStatus::Failed:
        problem = TWaveProblem::Unreadable;
        break;
    }
    return {};
}

TWaveProblem CheckWaveFile(const QString& path, TWaveFormat* format, const TCheckProgress& progress)
{
    TWaveFormat found;
    TWaveProblem problem = TWaveProblem::None;
    if (const std::unique_ptr<QFile> file = OpenWaveFile(path, problem)) {
        problem = ReadWaveHeader(*file, &found);
        // Samples that are not numbers would play as silence, or as noise on another player.
        // Reading a large file through takes seconds: it is done once for the same file.
        if (problem == TWaveProblem::None && found.Encoding == TSampleEncoding::Float) {
            const std::optional<TFileStamp> stamp = StampOf(*file);
            const auto scan = [&] {
                return SamplesAreNumbers(*file, found, [&](qint64 done, qint64 total) {
                    if (stamp)
                        TSampleChecks::Shared().Progress(*stamp, done, total);
                    return !progress || progress(done, total);
                });
            };
            const std::optional<bool> numbers =
                stamp ? TSampleChecks::Shared().Check(*stamp, scan, progress) : scan();
            if (!numbers)
                problem = TWaveProblem::Unchecked;
            else if (!*numbers)
                problem = TWaveProblem::NotANumber;
        }
    }
    if (format)
        *format = found;
    return problem;
}
