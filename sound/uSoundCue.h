#pragma once

#include "uWaveFile.h"

#include <QMetaType>
#include <QString>

// The two sounds built into the program.
enum class TBuiltInSound
{
    Final, // "FIN", the end of a run
    Beep,  // "BEEP", the intermediate beep
};

// The resource path of a built-in sound's WAV data, e.g. ":/sounds/FIN.wav".
QString BuiltInSoundPath(TBuiltInSound sound);

enum class TCueKind
{
    BuiltIn, // a clip built into the program
    File,    // a WAV file chosen by the user
    Warning, // the desktop's warning sound, in place of a file that cannot be played
};

// What one cue plays.
struct TSoundCue
{
    TCueKind Kind = TCueKind::Warning;
    TBuiltInSound BuiltIn = TBuiltInSound::Final; // when Kind is BuiltIn
    QString FilePath;                             // when Kind is File, or the file in question
    TWaveProblem Problem = TWaveProblem::None;    // when Kind is Warning: why

    friend bool operator==(const TSoundCue&, const TSoundCue&) = default;
};

// The cue for a sound setting: type 0 plays the built-in sound, any other type the WAV file
// at path, or the warning sound when that file is missing or cannot be played.
TSoundCue ChooseSoundCue(qint32 type, const QString& path, TBuiltInSound builtIn);

Q_DECLARE_METATYPE(TBuiltInSound)
Q_DECLARE_METATYPE(TSoundCue)
