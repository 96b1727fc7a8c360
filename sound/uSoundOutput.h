#pragma once

#include "uSoundCue.h"
#include "uWarningSound.h"

#include <QAudio>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <array>
#include <memory>

class QAudioSink;
class TCueStream;

// The sound output behind the cues: plays them one at a time, so that starting a cue cuts off
// the one playing and the new one plays once from its start. Every cue gets an audio output of
// its own, fed from memory (the built-in clips, loaded by Open) or straight from its WAV file,
// converted as it plays; the output is let go a while after its sound has ended. A cue that
// cannot be played gives the desktop's warning sound instead, and nothing else.
// Starting and stopping an audio output takes round trips to the sound server, so this object
// lives on a thread of its own (see TSoundPlayer); used on one thread, it works the same.
class TSoundOutput : public QObject
{
    Q_OBJECT

public:
    TSoundOutput();
    ~TSoundOutput() override;

    // Loads the built-in clips and connects to the desktop's event sounds.
    void Open();
    // Lets go of every clip, every audio output and of the desktop's event sounds.
    void Close();

    // Plays the cue for a sound setting (see ChooseSoundCue).
    void PlaySetting(qint32 type, const QString& path, TBuiltInSound builtIn);
    void Play(const TSoundCue& cue);
    // Cuts off whatever cue is playing.
    void Stop();

    // Whether the audio output of the last cue is still held (playing, or letting its end play
    // out); false when that cue gave the warning sound.
    bool Busy() const { return !FSink.isNull(); }

signals:
    // A built-in clip has been loaded: ok false when it could not be.
    void BuiltInLoaded(TBuiltInSound sound, bool ok);
    // A cue could not be played and the warning sound was started in its place; cue.Problem
    // says why.
    void WarningPlayed(const TSoundCue& cue);

private:
    std::unique_ptr<TCueStream> OpenStream(const TSoundCue& cue, TWaveProblem& problem) const;
    void Start(std::unique_ptr<TCueStream> stream, const TSoundCue& cue);
    void SinkStateChanged(QAudioSink* sink, QAudio::State state);
    void Release(QAudioSink* sink);
    void PlayWarning(const TSoundCue& cue, TWaveProblem problem);

    std::array<QByteArray, 2> FBuiltIn; // WAV data, indexed by TBuiltInSound
    bool FOpened = false;
    QPointer<QAudioSink> FSink; // child: the output of the last cue
    std::unique_ptr<TWarningSound> FWarning;
};
