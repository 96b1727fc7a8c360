#pragma once

#include <QAudio>
#include <QObject>
#include <QPointer>
#include <memory>

class QAudioFormat;
class QAudioSink;
class QIODevice;
class TWaveOutPlayer;

// The audio output the cues are heard through: plays one sound at a time, so that starting one
// cuts off the one playing. Every sound gets an audio output of its own, which reads it as it
// plays and is let go a while after the sound has ended. Starting and stopping an audio output
// takes round trips to the sound server: the cues keep this object on a thread of their own.
// On Windows the sound goes to the system's wave output instead (uWaveOutPlayer.h).
class TAudioOutput : public QObject
{
    Q_OBJECT

public:
    // Sound queued at the sound server ahead of what is heard: enough to ride out a busy
    // machine (100 ms left gaps in the sound on a loaded two-processor machine). A sound still
    // starts at once: the server plays as soon as this much is queued, a few milliseconds.
    static constexpr int QueuedMilliseconds = 250;

    explicit TAudioOutput(QObject* parent = nullptr);
    ~TAudioOutput() override;

    // Cuts off the sound playing and starts `sound`, whose samples are in `format`. False, with
    // nothing playing, when the sound server cannot be reached or refuses the format.
    bool Play(std::unique_ptr<QIODevice> sound, const QAudioFormat& format);
    // Cuts off the sound playing.
    void Stop();
    // Lets go of every audio output, those still playing the end of a sound out included.
    void Close();

private:
    void SinkStateChanged(QAudioSink* sink, const QIODevice* sound, QAudio::State state);
    void Release(QAudioSink* sink);

    QPointer<QAudioSink> FSink; // child: the output of the last sound
#ifdef Q_OS_WIN
    std::unique_ptr<TWaveOutPlayer> FWaveOut;
#endif
};
