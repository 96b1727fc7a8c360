#include "uConfigAbstract.h"

#include "uBusyCursor.h"
#include "uSettingsFile.h"
#include "uVarduleError.h"
#include "uWindowSetting.h"

#include <QFileInfo>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

bool IsResizable(const QWidget* window)
{
    return window->minimumSize() != window->maximumSize();
}

quint8 StateOf(const QWidget* window)
{
    const Qt::WindowStates s = window->windowState();
    if (s & Qt::WindowMinimized)
        return quint8(TWindowSettingRec::TState::Minimized);
    if (s & Qt::WindowMaximized)
        return quint8(TWindowSettingRec::TState::Maximized);
    return quint8(TWindowSettingRec::TState::Normal);
}

Qt::WindowStates ToWindowState(quint8 state)
{
    switch (TWindowSettingRec::TState(state)) {
    case TWindowSettingRec::TState::Minimized:
        return Qt::WindowMinimized;
    case TWindowSettingRec::TState::Maximized:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState;
    }
}

} // namespace

TConfigAbstract::TConfigAbstract(bool perVersionKey, const TProgramEnvironment& environment)
{
    const TBusyCursor busy;
    FPerVersionKey = perVersionKey;
    FApplication.ExeName = environment.ProgramFilePath;
    FVersionInfo =
        std::make_unique<TInfoVersion>(this, environment.VersionResource, environment.OSVersion);
    FKeyPath = FApplication.BaseName();
    if (FPerVersionKey)
        FKeyPath = RegistryBase + u'\\' + FKeyPath + u'\\' + ProductMajorVersion();
    else
        FKeyPath = RegistryBase + u'\\' + FKeyPath;
    FRegistry = std::make_unique<TRegistry>();
}

TConfigAbstract::~TConfigAbstract() = default;

void TConfigAbstract::DefineAndLoad()
{
    const TBusyCursor busy;
    DefineFields();
    LoadConfig();
}

TFieldDescRec TConfigAbstract::MakeFieldDescRec(const QString& fieldName, TFieldKind fieldKind,
                                                TFieldData fieldData, qint32 fieldSize,
                                                const QVariant& fieldDefault)
{
    if (fieldKind == TFieldKind::fdSubKey || fieldKind == TFieldKind::fdStringList)
        throw EVarduleError(u"TConfigAbstract.MakeFieldDescRec: Impossible de créer un champ "
                            u"étendu (sous clef: fdSubKey/fdStringList)"_s);
    return TFieldDescRec{fieldName, fieldKind, fieldData, fieldSize, fieldDefault};
}

void TConfigAbstract::AddFields(std::span<const TFieldDescRec> fields)
{
    for (const TFieldDescRec& f : fields) {
        if (f.FieldName.isEmpty())
            continue;
        FFields.push_back(std::make_unique<TConfigField>(this, f.FieldName, f.FieldKind,
                                                         f.FieldData, f.FieldSize, f.FieldDefault));
    }
}

TConfigAbstract::TKeyUse::TKeyUse(TConfigAbstract& store, bool canCreate) : FStore(store)
{
    if (FStore.FKeyUses == 0)
        FOpen = FStore.FRegistry->OpenKey(FStore.FKeyPath, canCreate);
    else
        FOpen = FStore.FRegistry->HasOpenKey();
    ++FStore.FKeyUses;
}

TConfigAbstract::TKeyUse::~TKeyUse()
{
    // The outermost use closes the key; what it did not store is dropped.
    if (--FStore.FKeyUses == 0)
        FStore.FRegistry->CloseKey();
}

void TConfigAbstract::TKeyUse::Store()
{
    // Settings that cannot be kept are not stored, and not reported again.
    if (FStore.FKeyUses == 1 && !FStore.FNotKept)
        FStore.FRegistry->Flush();
}

TConfigAbstract::TSaveGroup::TSaveGroup(TConfigAbstract& store) : FUse(store, true) {}

void TConfigAbstract::TSaveGroup::Commit()
{
    FUse.Store();
}

void TConfigAbstract::LoadConfig()
{
    // The defaults written for absent values reach the file in one replacement, once every
    // value has been read: a value that cannot be read leaves the file as it was.
    TKeyUse key(*this, true);
    for (const auto& field : FFields)
        field->Load(*FRegistry);
    // Whether the settings can be stored is found out now, once, rather than when the program
    // closes: a home that may not be written (a mandatory profile), a full disk or a folder that
    // cannot be made lets the program run on what it read, and says so once.
    const QString location = FRegistry->Location();
    try {
        key.Store();
        if (const QString problem = FRegistry->WriteProblem(); !problem.isEmpty())
            throw ESettingsFileError(UnwritableFileText(location, problem), location, problem,
                                     TSettingsAccess::Write);
    } catch (const ESettingsFileError& error) {
        if (error.Access() != TSettingsAccess::Write)
            throw;
        FNotKept = TSettingsNotKept{QFileInfo(location).absolutePath(), error.Reason()};
    }
}

void TConfigAbstract::SaveConfig()
{
    if (FNotKept)
        return;
    const TBusyCursor busy;
    TKeyUse key(*this, true);
    for (const auto& field : FFields)
        field->Save(*FRegistry);
    key.Store();
}

void TConfigAbstract::FreeConfig()
{
    delete this;
}

QString TConfigAbstract::ProductMajorVersion() const
{
    const QString product = FVersionInfo->GetInfo(TInfoPreDef::ProductVersion);
    const qsizetype dot = product.indexOf(u'.');
    if (dot >= 0)
        return product.left(dot);
    return FVersionInfo->GetInfo(TInfoPreDef::MajorVersion);
}

QString TConfigAbstract::AppCaption(TAppCaption kind) const
{
    switch (kind) {
    case TAppCaption::TitleAndVersion:
        return u"%1 - Version %2.%3%4"_s.arg(FApplication.Title(),
                                             FVersionInfo->GetInfo(TInfoPreDef::MajorVersion),
                                             FVersionInfo->GetInfo(TInfoPreDef::MinorVersion),
                                             FVersionInfo->GetInfo(TInfoPreDef::BetaSuffix));
    case TAppCaption::TitleVersion:
        return u"%1 %2.%3%4"_s.arg(FApplication.Title(),
                                   FVersionInfo->GetInfo(TInfoPreDef::MajorVersion),
                                   FVersionInfo->GetInfo(TInfoPreDef::MinorVersion),
                                   FVersionInfo->GetInfo(TInfoPreDef::BetaSuffix));
    case TAppCaption::Title:
        return FApplication.Title();
    case TAppCaption::BaseName:
        return FApplication.BaseName();
    }
    return QString();
}

QWidget* TConfigAbstract::TargetWindow(quint8 kind, QWidget* window, const char* operation) const
{
    QWidget* target = kind == 0 ? FApplication.MainForm.data() : window;
    if (target == nullptr)
        throw EVarduleError(
            u"TConfigAbstract.%1: Fenetre de destination à nil."_s.arg(QLatin1String(operation)));
    return target;
}

void TConfigAbstract::SaveWindowSetting(quint8 kind, QWidget* window, qint32 number)
{
    QWidget* target = TargetWindow(kind, window, "SaveWindowSetting");
    // Nothing is saved where the settings cannot be kept, nor a place the platform cannot
    // report truly over the one stored.
    if (FNotKept || !PlatformReportsWindowPlaces())
        return;
    TWindowSettingRec rec;
    rec.Name = WindowSettingName(kind, target->objectName(), number);
    rec.Top = target->y();
    rec.Left = target->x();
    if (IsResizable(target)) {
        rec.State = StateOf(target);
        if (rec.State == quint8(TWindowSettingRec::TState::Normal)) {
            rec.Height = target->height();
            rec.Width = target->width();
        }
    }
    TKeyUse key(*this, false);
    FRegistry->WriteBinaryData(rec.Name, rec.Encode());
    key.Store();
}

void TConfigAbstract::LoadWindowSetting(quint8 kind, QWidget* window, qint32 number)
{
    QWidget* target = TargetWindow(kind, window, "LoadWindowSetting");
    const QString name = WindowSettingName(kind, target->objectName(), number);
    QByteArray stored(TWindowSettingRec::Size, '\0');
    {
        const TKeyUse key(*this, false);
        if (!key.IsOpen() || !FRegistry->ValueExists(name))
            return;
        const int count = FRegistry->ReadBinaryData(name, stored.data(), TWindowSettingRec::Size);
        stored.truncate(count);
    }
    const TWindowSettingRec rec = TWindowSettingRec::Decode(stored);
    const bool restoreSize =
        IsResizable(target) && rec.State == 0 && rec.Width > 0 && rec.Height > 0;
    const int width = restoreSize ? rec.Width : target->frameGeometry().width();
    // A placement whose title bar would be out of reach (a projector unplugged, a window left
    // half above the screen, a coordinate far outside any screen) would leave the window where
    // the teacher cannot take it: the window then keeps the place it was built with.
    if (!TitleBarOnScreen(rec.Left, rec.Top, width, ScreenAreas()))
        return;
    target->move(rec.Left, rec.Top);
    target->setWindowState(ToWindowState(rec.State));
    if (restoreSize)
        target->resize(rec.Width, rec.Height);
}
