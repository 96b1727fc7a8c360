#pragma once

#include <QtGlobal>

class QByteArray;
class QIODevice;
class QString;

// Why a sound file cannot be played as a cue; None when it can.
enum class TWaveProblem
{
    None,
    Missing,     // no file at the path (or an empty path)
    NotAFile,    // the path names a folder or a device
    Unreadable,  // the file exists but cannot be opened
    NotRiffWave, // not a RIFF "WAVE" file
    NoFormat,    // no "fmt " chunk before the data, or a truncated one
    NotPcm,      // compressed, floating-point, or a sample layout the player does not take
    NoData,      // no "data" chunk, or an empty one
};

// The format and the place of the samples of a RIFF WAVE file.
struct TWaveFormat
{
    quint16 FormatTag = 0; // 1 PCM; 0xFFFE extensible, then SubFormatTag says what it holds
    quint16 SubFormatTag = 0;
    quint16 Channels = 0;
    quint32 SampleRate = 0;
    quint32 ByteRate = 0;
    quint16 BlockAlign = 0;
    quint16 BitsPerSample = 0;
    qint64 DataOffset = 0; // of the first sample, from the start of the file
    quint32 DataSize = 0;  // as the "data" chunk's header gives it
};

// Walks the chunks of a RIFF WAVE stream from its current position (the "RIFF" tag) up to the
// "data" chunk, and says whether it holds uncompressed 8- or 16-bit integer PCM samples.
// A "data" chunk that runs to the end of the stream without its pad byte is accepted.
TWaveProblem ReadWaveHeader(QIODevice& device, TWaveFormat* format = nullptr);

// Whether the file at path can be played as a cue; reads its chunk headers only.
TWaveProblem CheckWaveFile(const QString& path, TWaveFormat* format = nullptr);

// A copy of a playable WAV file as plain PCM with the given length of silence after its samples:
// the format re-stated in a 16-byte "fmt " chunk, the samples that the file really holds (whole
// frames only), then the silence. Empty when wav is not playable (see ReadWaveHeader).
QByteArray PcmWaveWithTrailingSilence(const QByteArray& wav, int silenceMilliseconds);
