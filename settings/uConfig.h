#pragma once

#include "uChronoType.h"
#include "uConfigAbstract.h"

#include <memory>

// The sounds of a run, by the numbers the options window tags its radio buttons with.
enum class TSoundKind : qint32
{
    Final = 0,   // the final sound
    Beep = 1,    // the intermediate beep
    Warning = 2, // the cue of the warning time before the end
};

// Where a sound comes from; the numbers are those stored in the settings (TypeFinalSound,
// TypeBeepSound, TypeWarningSound) and the options window's list indexes.
enum class TSoundSource : qint32
{
    BuiltIn = 0, // the program's own sound
    File = 1,    // the WAV file chosen for it
};

// A stored sound type: 0 the built-in sound, anything else the file.
constexpr TSoundSource SoundSourceOf(qint32 stored)
{
    return stored == 0 ? TSoundSource::BuiltIn : TSoundSource::File;
}

// Vardule's settings: the persisted values of the stopwatch, live while the program runs. The
// program's main owns the one object, made before any window and gone after them all; each
// window is handed what it reads and edits.
class TConfig final : public TConfigAbstract
{
public:
    explicit TConfig(const TProgramEnvironment& environment);

    // The values as the file keeps them, read and written straight, on the user-interface thread
    // only (a run's engine is handed the beep switch: TMainThread::SetBeepActive). A sound's type
    // and file are also reached by its kind, below, as the options window edits them.
    bool BeepActive = false;
    qint32 TypeInc = 0; // 0 counts up, anything else counts down (see TCountDirection)
    QString FinalBeepPath;
    QString IntermediateBeepPath;
    std::unique_ptr<TTimeVardule> TotalTime;
    std::unique_ptr<TTimeVardule> InterBeepTime;
    qint32 TypeFinalSound = 0; // a TSoundSource as stored
    qint32 TypeBeepSound = 0;
    quint8 UserScreenSize = 1; // an index of ScreenSizes, or FullWidthScreenSize
    QString DisplayScreen;     // the name of the screen the display opens on; empty: the main
                               // window's
    // The end of a run, handed to the engine in its TRunSettings.
    qint32 WarningTime = 0; // seconds before the end the warning comes, whole minutes; 0 none
    qint32 EndMode = 0;     // 0 stop and say the run is over, 1 count the overtime (TEndMode)
    bool EndFlash = true;   // the digits flash briefly when the time is up
    // The warning's cue, as the two sounds above.
    qint32 TypeWarningSound = 0;
    QString WarningBeepPath;
    // The phones' remote: the address it listens on (empty: the classroom network's, chosen
    // when it starts) and its port (0: any free one).
    QString RemoteAddress;
    qint32 RemotePort = DefaultRemotePort;

    // Sets the type of a sound (a TSoundSource as stored). True when the type
    // has just become the file's, which is then to be chosen (SetSoundPath); a choice cancelled
    // keeps the type and the path the sound had.
    bool SetSoundType(TSoundKind kind, qint32 value);
    void SetSoundPath(TSoundKind kind, const QString& path);
    // The type (a TSoundSource as stored) and the file of a sound.
    qint32 SoundType(TSoundKind kind) const;
    const QString& SoundPath(TSoundKind kind) const;

    // The beep interval is never longer than the run: a longer one is cut to the total, and
    // true returned. The main window applies it when the interval is edited (and so when it
    // shows the stored one); a total lowered afterwards leaves the interval until its next edit,
    // and a run given an interval longer than itself never beeps.
    bool CutIntervalToRun();

    void SaveConfig() override;

    // The shortest run: a total of 0 would be no run at all, and would end counting down but
    // never counting up.
    static constexpr quint32 MinTotalSeconds = 1;
    // A stored duration brought into least..MaxRunTotal (a negative one to least).
    static quint32 SecondsInRange(quint32 stored, quint32 least = 0);
    // The warning time goes by whole minutes, up to an hour before the end.
    static constexpr qint32 WarningStepSeconds = 60;
    static constexpr qint32 MaxWarningSeconds = 60 * WarningStepSeconds;
    // A stored warning time as the windows offer it: none (0) for a value that is not positive,
    // otherwise whole minutes from one to MaxWarningSeconds, rounded down.
    static qint32 WarningTimeInRange(qint32 stored);
    // A stored screen size, whole as stored: a size offered, or the 800-pixel one.
    static quint8 ScreenSizeInRange(qint32 stored);
    // A stored direction, sound type or end mode brought to 0 or 1.
    static qint32 ChoiceInRange(qint32 stored);
    // The remote's port unless the teacher chose another: one a firewall rule can name.
    static constexpr qint32 DefaultRemotePort = 8765;
    // A stored port: 0 to 65535 as stored, the default port for anything else.
    static qint32 RemotePortInRange(qint32 stored);

protected:
    void DefineFields() override;

private:
    void Initialise();

    // The primary screen's width at start, which the first start's screen size follows.
    int FPrimaryScreenWidth = 0;
    // UserScreenSize as the file holds it, all 32 bits: brought into range as a whole, never
    // cut to its low 8 bits.
    qint32 FStoredScreenSize = 0;
};
