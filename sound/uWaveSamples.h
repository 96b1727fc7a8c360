#pragma once

#include "uWaveFile.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QIODevice>
#include <memory>
#include <vector>

// The format the samples of `wave` are played in: 16-bit signed samples at the file's own rate,
// in mono for a mono file and in stereo otherwise (a file of more than two channels plays its
// stereo downmix).
QAudioFormat PlayedFormat(const TWaveFormat& wave);

// What one channel of a file adds to the left and to the right of its stereo downmix.
struct TDownmixGains
{
    double Left = 0;
    double Right = 0;
};

// The stereo downmix of a file of more than two channels, one entry a channel: the channels'
// places come from the header's channel mask, or the usual layout for their number (5.1 for
// six), and are mixed with the ITU-R BS.775 coefficients; peaks that the sum takes past full
// scale are rounded off just under it (see ConvertFrames).
std::vector<TDownmixGains> DownmixGains(const TWaveFormat& wave);

// Converts `frames` frames of `wave`'s samples at `in` to frames of PlayedFormat(wave) at out.
void ConvertFrames(const char* in, qint64 frames, const TWaveFormat& wave, qint16* out);

// The samples of a WAV file or clip as the audio output reads them, in PlayedFormat: converted a
// block at a time as they are read (so a long file costs no more memory than a short one), then
// a little silence that lets the output play the last sample out.
class TWaveSamples : public QIODevice
{
    Q_OBJECT

public:
    // Reads the header of the WAV data that `source` holds, from its start; `problem` says why
    // nothing can be played when the result is null. `source` must be open for reading and
    // random-access.
    static std::unique_ptr<TWaveSamples> Open(std::unique_ptr<QIODevice> source,
                                              int silenceMilliseconds, TWaveProblem& problem);
    // The same for the WAV data of a clip held in memory, whose bytes are shared, not copied.
    static std::unique_ptr<TWaveSamples> OpenData(const QByteArray& wav, int silenceMilliseconds,
                                                  TWaveProblem& problem);
    // The same for the WAV file at path, read as it plays; only a regular file is opened.
    static std::unique_ptr<TWaveSamples> OpenFile(const QString& path, int silenceMilliseconds,
                                                  TWaveProblem& problem);
    ~TWaveSamples() override;

    const QAudioFormat& Format() const { return FFormat; }
    const TWaveFormat& Wave() const { return FWave; }

    bool isSequential() const override { return true; }
    // A cue plays once, from its start: there is nothing to rewind (Qt 6.8's audio output rewinds
    // its source as it stops, which on a sequential device would only print a warning).
    bool reset() override { return false; }
    // All the bytes the samples make, silence included.
    qint64 size() const override { return FTotal; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    TWaveSamples(std::unique_ptr<QIODevice> source, const TWaveFormat& wave, qint64 silenceFrames);

    std::unique_ptr<QIODevice> FSource;
    TWaveFormat FWave;
    QAudioFormat FFormat;
    qint64 FFramesLeft = 0;  // frames of the file still to give
    qint64 FSilenceLeft = 0; // frames of silence still to give after them
    qint64 FTotal = 0;
    qint64 FGiven = 0;
    QByteArray FBlock; // raw frames just read from the source
};
