#pragma once

#include "uWaveFile.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <array>
#include <memory>

class TAudioOutput;
class TWarningSound;
class TWaveSamples;

// The sounds built into the program.
enum class TBuiltInSound
{
    Final,   // "FIN", the end of a run
    Beep,    // "BEEP", the intermediate beep
    Warning, // "AVERT", the chime of the warning time before the end: a clip of the program's
             // own, not the desktop's warning sound (TCueKind::Warning, TWarningSound)
};

// Every built-in sound, in the order of their numbers: what is kept for each is indexed by them.
inline constexpr std::array AllBuiltInSounds{TBuiltInSound::Final, TBuiltInSound::Beep,
                                             TBuiltInSound::Warning};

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

// Plays the cues one at a time: decides what a cue plays, has its samples made (TWaveSamples)
// from the built-in clip (loaded by Open) or straight from its WAV file as it plays, and hands
// them to the audio output, so that starting a cue cuts off the one playing and the new one
// plays once from its start. A cue that cannot be played gives the desktop's warning sound
// instead, and nothing else. Lives on the sound thread (see TSoundThread); used on one thread,
// it works the same.
class TCuePlayer : public QObject
{
    Q_OBJECT

public:
    TCuePlayer();
    ~TCuePlayer() override;

    // Loads the built-in clips and connects to the desktop's event sounds.
    void Open();
    // Lets go of every clip, every audio output and of the desktop's event sounds.
    void Close();

    // Plays the cue for a sound setting (see ChooseSoundCue).
    void PlaySetting(qint32 type, const QString& path, TBuiltInSound builtIn);
    void Play(const TSoundCue& cue);
    // Cuts off whatever cue is playing.
    void Stop();

signals:
    // A cue could not be played and the warning sound was started in its place; cue.Problem
    // says why.
    void WarningPlayed(const TSoundCue& cue);

private:
    std::unique_ptr<TWaveSamples> Samples(const TSoundCue& cue, TWaveProblem& problem) const;
    // Plays the desktop's warning sound in place of a cue that cannot be played.
    void PlayWarning(const TSoundCue& cue, TWaveProblem problem);

    std::array<QByteArray, AllBuiltInSounds.size()> FBuiltIn; // WAV data, indexed by TBuiltInSound
    bool FOpened = false;
    TAudioOutput* FOutput; // child
    std::unique_ptr<TWarningSound> FWarning;
};

Q_DECLARE_METATYPE(TBuiltInSound)
Q_DECLARE_METATYPE(TSoundCue)
