#include "uConfig.h"

#include "uDuration.h"
#include "uScreenSizes.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The screen size a first start takes: the one as wide as the primary screen, or 800 pixels.
quint8 DefaultScreenSize(int screenWidth)
{
    return quint8(ScreenSizeRow(ScreenSizeOfWidth(screenWidth)));
}

// The members holding a sound's type and file, for the setters and the getters alike.
template <typename TSettings> auto& SoundTypeOf(TSettings& config, TSoundKind kind)
{
    // Final leaves the switch so that the function ends on a return whatever the value. TSettings
    // is deduced const or not, which gives the getters a const reference from the same body.
    switch (kind) {
    case TSoundKind::Beep:
        return config.TypeBeepSound;
    case TSoundKind::Warning:
        return config.TypeWarningSound;
    case TSoundKind::Final:
        break;
    }
    return config.TypeFinalSound;
}

template <typename TSettings> auto& SoundPathOf(TSettings& config, TSoundKind kind)
{
    switch (kind) {
    case TSoundKind::Beep:
        return config.IntermediateBeepPath;
    case TSoundKind::Warning:
        return config.WarningBeepPath;
    case TSoundKind::Final:
        break;
    }
    return config.FinalBeepPath;
}

} // namespace

// Loading waits for this body because DefineFields is virtual and reads FPrimaryScreenWidth: the
// base constructor could not reach this override, and the members' own initialisers, run by now,
// can no longer overwrite loaded values.
TConfig::TConfig(const TProgramEnvironment& environment)
    : TConfigAbstract(true, environment), FPrimaryScreenWidth(environment.PrimaryScreenWidth)
{
    DefineAndLoad();
    Initialise();
}

void TConfig::Initialise()
{
    SetBeta(false);
    // Values edited by hand beyond what the windows offer are brought into range, so that
    // what is shown is what runs.
    TotalTime->SetSeconds(SecondsInRange(TotalTime->Seconds(), MinTotalSeconds));
    InterBeepTime->SetSeconds(SecondsInRange(InterBeepTime->Seconds()));
    TypeInc = ChoiceInRange(TypeInc);
    TypeFinalSound = ChoiceInRange(TypeFinalSound);
    TypeBeepSound = ChoiceInRange(TypeBeepSound);
    TypeWarningSound = ChoiceInRange(TypeWarningSound);
    WarningTime = WarningTimeInRange(WarningTime);
    EndMode = ChoiceInRange(EndMode);
    RemotePort = RemotePortInRange(RemotePort);
    UserScreenSize = ScreenSizeInRange(FStoredScreenSize);
}

quint32 TConfig::SecondsInRange(quint32 stored, quint32 least)
{
    // The stored integer is signed: a negative one is below the range, not beyond it.
    const qint32 seconds = static_cast<qint32>(stored);
    return quint32(std::clamp<qint32>(seconds, qint32(least), qint32(MaxRunTotal)));
}

// The division drops the odd seconds before the clamp: 150 gives 120, 30 gives 0 and is raised to
// 60, 4000 gives 3960 and is cut to 3600.
qint32 TConfig::WarningTimeInRange(qint32 stored)
{
    if (stored <= 0)
        return 0;
    // A warning of a few seconds would come with the end itself: the windows offer minutes.
    return std::clamp<qint32>(stored / WarningStepSeconds * WarningStepSeconds, WarningStepSeconds,
                              MaxWarningSeconds);
}

qint32 TConfig::RemotePortInRange(qint32 stored)
{
    return stored >= 0 && stored <= 65535 ? stored : DefaultRemotePort;
}

qint32 TConfig::ChoiceInRange(qint32 stored)
{
    // Everything but 0 already ran as 1 (counting down, the WAV file): it now shows as 1 too.
    return stored == 0 ? 0 : 1;
}

quint8 TConfig::ScreenSizeInRange(qint32 stored)
{
    // The full-width value is not a row of the table, so it bypasses the lookup. The cast comes
    // last: a stored 257 must not pass for 1.
    return quint8(stored == FullWidthScreenSize ? stored : ScreenSizeRow(stored));
}

void TConfig::DefineFields()
{
    // Both durations must exist before the table below takes the address of their seconds. Change
    // them through SetSeconds afterwards: replacing the objects would leave the fields pointing at
    // freed memory.
    TotalTime = std::make_unique<TTimeVardule>();
    InterBeepTime = std::make_unique<TTimeVardule>();
    const quint8 defaultSize = DefaultScreenSize(FPrimaryScreenWidth);
    using enum TFieldKind;
    // The names are the stored keys: under a new name the old value is no longer found and the
    // default is written instead. The defaults serve absent keys, here a run of 300 seconds and an
    // interval of 30.
    const std::array fields{
        MakeFieldDescRec(u"TotalTime"_s, fdInteger, TotalTime->SecondsStorage(), 300),
        MakeFieldDescRec(u"InterBeepTime"_s, fdInteger, InterBeepTime->SecondsStorage(), 30),
        MakeFieldDescRec(u"BeepActive"_s, fdBoolean, &BeepActive, false),
        MakeFieldDescRec(u"TypeFinalSound"_s, fdInteger, &TypeFinalSound, 0),
        MakeFieldDescRec(u"FinalBeepPath"_s, fdString, &FinalBeepPath, QString()),
        MakeFieldDescRec(u"TypeBeepSound"_s, fdInteger, &TypeBeepSound, 0),
        MakeFieldDescRec(u"IntermediateBeepPath"_s, fdString, &IntermediateBeepPath, QString()),
        MakeFieldDescRec(u"TypeInc"_s, fdInteger, &TypeInc, 0),
        MakeFieldDescRec(u"UserScreenSize"_s, fdInteger, &FStoredScreenSize, int(defaultSize)),
        MakeFieldDescRec(u"DisplayScreen"_s, fdString, &DisplayScreen, QString()),
        MakeFieldDescRec(u"WarningTime"_s, fdInteger, &WarningTime, 0),
        MakeFieldDescRec(u"EndMode"_s, fdInteger, &EndMode, 0),
        MakeFieldDescRec(u"EndFlash"_s, fdBoolean, &EndFlash, true),
        MakeFieldDescRec(u"TypeWarningSound"_s, fdInteger, &TypeWarningSound, 0),
        MakeFieldDescRec(u"WarningBeepPath"_s, fdString, &WarningBeepPath, QString()),
        MakeFieldDescRec(u"RemoteAddress"_s, fdString, &RemoteAddress, QString()),
        MakeFieldDescRec(u"RemotePort"_s, fdInteger, &RemotePort, DefaultRemotePort),
    };
    // AddFields copies the records, so the array may end with this function; the members they
    // point to may not.
    AddFields(fields);
}

bool TConfig::SetSoundType(TSoundKind kind, qint32 value)
{
    qint32& type = SoundTypeOf(*this, kind);
    if (value == type)
        return false;
    type = value;
    return SoundSourceOf(value) == TSoundSource::File;
}

void TConfig::SetSoundPath(TSoundKind kind, const QString& path)
{
    SoundPathOf(*this, kind) = path;
}

qint32 TConfig::SoundType(TSoundKind kind) const
{
    return SoundTypeOf(*this, kind);
}

const QString& TConfig::SoundPath(TSoundKind kind) const
{
    return SoundPathOf(*this, kind);
}

bool TConfig::CutIntervalToRun()
{
    // An interval equal to the total is kept; 40 seconds against a total of 30 becomes 30.
    if (InterBeepTime->Seconds() <= TotalTime->Seconds())
        return false;
    InterBeepTime->SetSeconds(TotalTime->Seconds());
    return true;
}

void TConfig::SaveConfig()
{
    // The field is bound to FStoredScreenSize, so without this copy a size chosen during the
    // session would not be saved.
    FStoredScreenSize = UserScreenSize;
    TConfigAbstract::SaveConfig();
}
