#pragma once

#include "uSoundCue.h"

#include <QObject>
#include <QThread>
#include <array>

class TSoundOutput;

// Plays the sound cues without holding up the caller: the calls only hand the cue over to the
// sound output, which works on a thread of its own and plays one cue at a time (a new cue cuts
// off the one playing). Made and used on the user-interface thread.
class TSoundPlayer : public QObject
{
    Q_OBJECT

public:
    // Starts the sound thread, which loads the built-in clips at once.
    explicit TSoundPlayer(QObject* parent = nullptr);
    // Stops whatever plays and ends the sound thread.
    ~TSoundPlayer() override;
    TSoundPlayer(const TSoundPlayer&) = delete;
    TSoundPlayer& operator=(const TSoundPlayer&) = delete;

    // Plays the cue for a sound setting: type 0 the built-in sound, otherwise the WAV file at
    // path, or the warning sound when it cannot be played.
    void Play(qint32 type, const QString& path, TBuiltInSound builtIn);
    // Cuts off whatever cue is playing.
    void Stop();

    // Whether a built-in clip has been loaded, as far as this thread has heard.
    bool BuiltInLoaded(TBuiltInSound sound) const;

signals:
    // A cue could not be played and the warning sound was started in its place.
    void WarningPlayed(const TSoundCue& cue);

private:
    QThread FThread;
    TSoundOutput* FOutput; // lives on FThread; deleted by this object once the thread has ended
    std::array<bool, 2> FLoaded{};
};
