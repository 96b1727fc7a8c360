#pragma once

#include "uCuePlayer.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QtGlobal>
#include <array>

// The sound cues of a run, played as their setting says: the built-in sound for type 0, the
// WAV file at path for any other type, the desktop's warning sound when that file cannot be
// played. Called on the user-interface thread once the application object exists; they return
// at once and the sound plays on. Starting a cue cuts off the one playing.
void PlayFinalSound(qint32 type, const QString& path);
void PlayBeepSound(qint32 type, const QString& path);
// The cue of the warning time, some minutes before the end (built in: the "AVERT" chime).
void PlayWarningSound(qint32 type, const QString& path);

// Loads the built-in sounds and connects to the sound server ahead of the first cue. Called at
// start-up after the application object is made; the first cue does it otherwise. The sounds
// are released with the application object.
void PreloadSoundCues();

// Plays the sound cues without holding up the caller: the calls only hand the cue over to the
// cue player, which works on a thread of its own, where the file is looked at and read, and
// plays one cue at a time (a new cue cuts off the one playing). Made and used on the
// user-interface thread.
class TSoundThread : public QObject
{
    Q_OBJECT

public:
    // Starts the sound thread, which loads the built-in clips at once.
    explicit TSoundThread(QObject* parent = nullptr);
    // Stops whatever plays and ends the sound thread.
    ~TSoundThread() override;
    TSoundThread(const TSoundThread&) = delete;
    TSoundThread& operator=(const TSoundThread&) = delete;

    // Plays the cue for a sound setting: type 0 the built-in sound, otherwise the WAV file at
    // path, or the warning sound when it cannot be played.
    void Play(qint32 type, const QString& path, TBuiltInSound builtIn);
    // Cuts off whatever cue is playing.
    void Stop();

    // Returns once the sound thread has opened its player: the built-in clips loaded, the
    // desktop's event sounds and the sound server reached. The libraries read the process
    // environment there, on the sound thread, and glibc's getenv is not safe against a setenv
    // (qputenv) made meanwhile on another thread: a caller that changes the environment waits
    // for this first.
    void WaitUntilOpen();

signals:
    // A cue could not be played and the warning sound was started in its place.
    void WarningPlayed(const TSoundCue& cue);

private:
    QThread FThread;
    TCuePlayer* FPlayer; // lives on FThread; deleted by this object once the thread has ended
};

// The sound thread behind the cues, made by the first call that needs it, on the
// user-interface thread.
TSoundThread& SoundThread();
