#pragma once

#include <QByteArray>
#include <memory>

class QAudioFormat;

// The Windows audio output of the cues: the system's wave output (winmm's waveOut, which Windows
// mixes into the default device). Qt Multimedia's own output needs Media Foundation's resampler,
// which is missing or incomplete on some systems (Wine's, where the Windows build is tested);
// waveOut takes the samples as they are. One sound at a time, played from memory.
class TWaveOutPlayer
{
public:
    TWaveOutPlayer();
    ~TWaveOutPlayer();
    TWaveOutPlayer(const TWaveOutPlayer&) = delete;
    TWaveOutPlayer& operator=(const TWaveOutPlayer&) = delete;

    // Cuts off the sound playing and starts `samples` (whole frames in `format`). False, with
    // nothing playing, when no output device takes the format.
    bool Play(QByteArray samples, const QAudioFormat& format);
    // Cuts off the sound playing and lets the device go.
    void Stop();
    // Whether a sound is still playing.
    bool Playing() const;

private:
    struct TDevice;
    std::unique_ptr<TDevice> FDevice;
};
