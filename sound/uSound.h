#pragma once

#include <QString>
#include <QtGlobal>

// The two sound cues of a run, played as their setting says: the built-in sound for type 0, the
// WAV file at path for any other type, the desktop's warning sound when that file cannot be
// played. Called on the user-interface thread once the application object exists; they return
// at once and the sound plays on. Starting a cue cuts off the one playing.
void PlayFinalSound(qint32 type, const QString& path);
void PlayBeepSound(qint32 type, const QString& path);

// Loads the built-in sounds and connects to the sound server ahead of the first cue. Called at
// start-up after the application object is made; the first cue does it otherwise. The sounds
// are released with the application object.
void PreloadSoundCues();

class TSoundPlayer;
// The player behind the cues, made by the first call that needs it.
TSoundPlayer& SoundPlayer();
