#pragma once

#include <QtGlobal>

class QIODevice;
class QString;

// Why a sound file cannot be played as a cue; None when it can.
enum class TWaveProblem
{
    None,
    Missing,     // no file at the path (or an empty path)
    NotAFile,    // the path names a folder, a pipe or a device
    Unreadable,  // the file exists but cannot be opened
    NotRiffWave, // not a RIFF "WAVE" file
    NoFormat,    // no "fmt " chunk before the data, or a truncated one
    NotPcm,      // compressed, or a sample layout that is not plain PCM
    OutOfRange,  // a rate, a channel count or a frame size that no sound card plays
    NoData,      // no "data" chunk, or an empty one
    Truncated,   // a chunk, the samples included, runs past the end of the file
};

// How the samples of a playable file are stored.
enum class TSampleEncoding
{
    Unsigned, // 8-bit unsigned integers, silence at 128
    Signed,   // 16, 24 or 32-bit signed little-endian integers, left-justified in their bytes
    Float,    // 32 or 64-bit IEEE floating point, full scale at 1.0
};

// The format and the place of the samples of a RIFF WAVE file.
struct TWaveFormat
{
    quint16 FormatTag = 0; // 1 PCM, 3 IEEE float; 0xFFFE extensible, then SubFormatTag says which
    quint16 SubFormatTag = 0;
    quint16 Channels = 0;
    quint32 SampleRate = 0;
    quint16 BlockAlign = 0;    // bytes per frame
    quint16 BitsPerSample = 0; // as the header says; the samples take BlockAlign / Channels bytes
    TSampleEncoding Encoding = TSampleEncoding::Signed;
    qint64 DataOffset = 0; // of the first sample, from the start of the file
    qint64 DataSize = 0;   // bytes of samples, whole frames only

    // Bytes of one sample of one channel.
    int SampleBytes() const { return Channels ? BlockAlign / Channels : 0; }
    qint64 Frames() const { return BlockAlign ? DataSize / BlockAlign : 0; }
};

// The range of formats a cue plays; anything outside is refused before a byte of sound is made.
inline constexpr quint32 MinSampleRate = 1000;
inline constexpr quint32 MaxSampleRate = 384000;
inline constexpr quint16 MaxChannels = 8;

// Walks the chunks of a RIFF WAVE stream from its current position (the "RIFF" tag) up to the
// "data" chunk, and says whether it holds PCM samples a cue can play: 8-bit unsigned, 16, 24 or
// 32-bit signed integers or 32 or 64-bit floats, 1 to 8 channels, 1 kHz to 384 kHz. The device
// is left at the first sample. Every chunk must lie within the stream; a "data" chunk that ends
// the stream without its pad byte is accepted.
TWaveProblem ReadWaveHeader(QIODevice& device, TWaveFormat* format = nullptr);

// Whether the file at path can be played as a cue; reads its chunk headers only, and never opens
// a folder, a pipe or a device.
TWaveProblem CheckWaveFile(const QString& path, TWaveFormat* format = nullptr);
