#pragma once

#include "uSampleChecks.h"

#include <QIODevice>
#include <QtGlobal>
#include <memory>
#include <optional>

class QFile;
class QString;

// Why a sound file cannot be played as a cue; None when it can.
enum class TWaveProblem
{
    None,
    Missing,         // no file at the path (or an empty path)
    NotAFile,        // the path names a folder, a pipe or a device
    Unreadable,      // the file exists but cannot be opened
    NotRiffWave,     // not a RIFF "WAVE" file
    NoFormat,        // no "fmt " chunk before the data, or a truncated one
    Compressed,      // samples in a compressed format (MP3, ADPCM, A-law, GSM...): see FormatTag
    NotPcm,          // uncompressed, but a sample size no cue plays (40-bit, 16-bit float...)
    OutOfRange,      // a frame size that makes no sense: no channels, frames not whole samples
    TooManyChannels, // more channels than MaxChannels
    RateOutOfRange,  // a sample rate outside MinSampleRate..MaxSampleRate
    NoData,          // no "data" chunk, or an empty one
    Truncated,       // a chunk before the samples runs past the end of the file
    NotANumber,      // floating-point samples that are not numbers (NaN, infinities)
    Unchecked,       // the look at the samples was stopped before its end: nothing is known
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
    quint32 ChannelMask = 0;   // speaker positions (WAVEFORMATEXTENSIBLE only), 0 when unsaid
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
// is left at the first sample. Every chunk before the samples must lie within the stream. The
// samples run to the end of the stream when the "data" chunk's size says 0, 0xFFFFFFFF or more
// than the stream holds: a program that writes a WAV file to a pipe cannot go back to fill in
// the sizes, and leaves one of those. `format` gets what was read of the header even when the
// file is refused (the format tag of a compressed file, the rate, the channels).
TWaveProblem ReadWaveHeader(QIODevice& device, TWaveFormat* format = nullptr);

// Opens the sound file at path for reading, with `flags` added, when it is a regular file (see
// OpenRegularFile); null otherwise, and `problem` says why: Missing, NotAFile or Unreadable.
std::unique_ptr<QFile> OpenWaveFile(const QString& path, TWaveProblem& problem,
                                    QIODevice::OpenMode flags = {});

// Whether the file at path can be played as a cue; reads its chunk headers, and never opens a
// folder, a pipe or a device. A floating-point file that holds anything but numbers is refused:
// its samples are read through once for as long as the file stays the same (see TSampleChecks),
// and `progress` hears how far that goes; when it asks to stop, the answer is Unchecked.
TWaveProblem CheckWaveFile(const QString& path, TWaveFormat* format = nullptr,
                           const TCheckProgress& progress = {});

// Whether the floating-point samples of `format`, read from the device's current position to
// the end of the data, are all numbers; always true for integer samples. Reads a block at a
// time, and tells `progress` after each; null when it asked to stop.
std::optional<bool> SamplesAreNumbers(QIODevice& device, const TWaveFormat& format,
                                      const TCheckProgress& progress = {});

// The name a teacher may know a compressed format by ("MP3", "ADPCM", "A-law"...), empty for
// a format tag without a well-known name.
QString CompressedFormatName(quint16 formatTag);
