#include "uConfig.h"

#include "uScreenSizes.h"

#include <QApplication>
#include <QFileDialog>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

TConfig* Config = nullptr;

TConfig::TConfig() : TConfig(TProgramEnvironment::Current()) {}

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
    UserScreenSize = ScreenSizeInRange(FStoredScreenSize);
    VersionInfo().Notes() << u"Note:"_s << QString() << u"Mon adresse:"_s << u"Norvane"_s
                          << u"1 allée des Horloges"_s << u"00000 Exemple-sur-Classe, France"_s;
}

quint32 TConfig::SecondsInRange(quint32 stored, quint32 least)
{
    // The stored integer is signed: a negative one is below the range, not beyond it.
    const qint32 seconds = static_cast<qint32>(stored);
    return quint32(std::clamp<qint32>(seconds, qint32(least), qint32(MaxSeconds)));
}

qint32 TConfig::ChoiceInRange(qint32 stored)
{
    // Everything but 0 already ran as 1 (counting down, the WAV file): it now shows as 1 too.
    return stored == 0 ? 0 : 1;
}

quint8 TConfig::ScreenSizeInRange(qint32 stored)
{
    return quint8(stored == FullWidthScreenSize ? stored : ScreenSizeRow(stored));
}

qint32 TConfig::ScreenWidth() const
{
    if (UserScreenSize == FullWidthScreenSize && FPrimaryScreenWidth > 0)
        return FPrimaryScreenWidth;
    return ScreenWidthOf(UserScreenSize);
}

qint32 TConfig::ScreenWidthOf(int userScreenSize)
{
    return ScreenSizeAt(userScreenSize).Width;
}

quint8 TConfig::DefaultScreenSize(int screenWidth)
{
    return quint8(ScreenSizeRow(ScreenSizeOfWidth(screenWidth)));
}

void TConfig::DefineFields()
{
    TotalTime = std::make_unique<TTimeVardule>();
    InterBeepTime = std::make_unique<TTimeVardule>();
    const quint8 defaultSize = DefaultScreenSize(FPrimaryScreenWidth);
    using enum TFieldKind;
    const std::array fields{
        MakeFieldDescRec(u"TotalTime"_s, fdInteger, TotalTime->SecondsStorage(), 0, 300),
        MakeFieldDescRec(u"InterBeepTime"_s, fdInteger, InterBeepTime->SecondsStorage(), 0, 30),
        MakeFieldDescRec(u"BeepActive"_s, fdBoolean, &BeepActive, 0, false),
        MakeFieldDescRec(u"TypeFinalSound"_s, fdInteger, &TypeFinalSound, 0, 0),
        MakeFieldDescRec(u"FinalBeepPath"_s, fdString, &FinalBeepPath, 0, QString()),
        MakeFieldDescRec(u"TypeBeepSound"_s, fdInteger, &TypeBeepSound, 0, 0),
        MakeFieldDescRec(u"IntermediateBeepPath"_s, fdString, &IntermediateBeepPath, 0, QString()),
        MakeFieldDescRec(u"TypeInc"_s, fdInteger, &TypeInc, 0, 0),
        MakeFieldDescRec(u"UserScreenSize"_s, fdInteger, &FStoredScreenSize, 0, int(defaultSize)),
        MakeFieldDescRec(u"DisplayScreen"_s, fdString, &DisplayScreen, 0, QString()),
    };
    AddFields(fields);
}

void TConfig::SetTypeFinalSound(qint32 value)
{
    ChangeSoundType(TypeFinalSound, value, TSoundKind::Final);
}

void TConfig::SetTypeBeepSound(qint32 value)
{
    ChangeSoundType(TypeBeepSound, value, TSoundKind::Beep);
}

void TConfig::ChangeSoundType(qint32& type, qint32 value, TSoundKind kind)
{
    if (value == type)
        return;
    // The type is kept even when the picker is cancelled: the old path then stays.
    type = value;
    if (value == 1)
        SelectSoundFile(kind);
}

qint32 TConfig::SoundType(TSoundKind kind) const
{
    return kind == TSoundKind::Final ? TypeFinalSound : TypeBeepSound;
}

const QString& TConfig::SoundPath(TSoundKind kind) const
{
    return kind == TSoundKind::Final ? FinalBeepPath : IntermediateBeepPath;
}

void TConfig::SelectSoundFile(TSoundKind kind)
{
    const bool final = kind == TSoundKind::Final;
    QString& target = final ? FinalBeepPath : IntermediateBeepPath;
    QFileDialog dialog(QApplication::activeWindow(),
                       u"Sélectionnez le fichier pour le "_s +
                           (final ? u"Son final"_s : u"son des beeps"_s));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(u"Fichier son (*.wav)"_s);
    if (!target.isEmpty())
        dialog.selectFile(target);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    target = dialog.selectedFiles().constFirst();
}

void TConfig::SaveConfig()
{
    FStoredScreenSize = UserScreenSize;
    TConfigAbstract::SaveConfig();
}

void TConfig::FreeConfig()
{
    TotalTime.reset();
    InterBeepTime.reset();
    TConfigAbstract::FreeConfig();
}

TConfigInstance::TConfigInstance() : TConfigInstance(TProgramEnvironment::Current()) {}

TConfigInstance::TConfigInstance(const TProgramEnvironment& environment)
{
    // FreeConfig releases the object: ownership passes to it from here.
    Config = std::make_unique<TConfig>(environment).release();
}

TConfigInstance::~TConfigInstance()
{
    if (Config != nullptr)
        Config->FreeConfig();
    Config = nullptr;
}
