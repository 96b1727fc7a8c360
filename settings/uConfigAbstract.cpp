/*
 * Moves settings between the members of a descendant and a registry key, by way of a table of
 * fields. DefineAndLoad fills the table, then reads each value into its member; SaveConfig walks
 * the same table the other way. Loads, saves and window placements reach the key through a
 * TKeyUse, and the shared count FKeyUses lets nested uses work on one open key, which the
 * outermost flushes and closes. A write that fails during the load sets FNotKept, after which
 * saves return at once.
 */
#include "uConfigAbstract.h"

#include "uSettingsErrors.h"
#include "uVersionData.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Merges several lambdas into one visitor for std::visit. A lambda taking the exact pointer type
// wins over a generic one, so the `auto` case catches only the alternatives not named.
template <typename... F> struct Overloaded : F...
{
    using F::operator()...;
};

// AddFields relies on this check to keep mismatched bindings out of the table, which is what lets
// LoadField and SaveField call std::get without testing the alternative first.
bool BindingFits(TFieldKind kind, const TFieldData& data)
{
    switch (kind) {
    case TFieldKind::fdString:
        return std::holds_alternative<QString*>(data);
    case TFieldKind::fdInteger:
        return std::holds_alternative<qint32*>(data) || std::holds_alternative<quint32*>(data) ||
               std::holds_alternative<quint8*>(data);
    case TFieldKind::fdBoolean:
        return std::holds_alternative<bool*>(data);
    default:
        return false;
    }
}

// The member of an integer or boolean field, as the 32-bit integer stored.
qint32 IntegerValue(const TFieldData& data)
{
    // An unsigned member above 2147483647 is stored as a negative number: 4294967295 becomes -1.
    // SetInteger casts it back to the same 32 bits, so the round trip loses nothing.
    return std::visit(Overloaded{[](qint32* m) { return *m; },
                                 [](quint32* m) { return static_cast<qint32>(*m); },
                                 [](quint8* m) { return static_cast<qint32>(*m); },
                                 [](bool* m) { return *m ? 1 : 0; }, [](auto) { return 0; }},
                      data);
}

void SetInteger(const TFieldData& data, qint32 value)
{
    // An 8-bit member keeps only the low byte: a stored 300 arrives as 44. A value whose full
    // range matters has to be bound to a 32-bit member.
    std::visit(Overloaded{[&](qint32* m) { *m = value; },
                          [&](quint32* m) { *m = static_cast<quint32>(value); },
                          [&](quint8* m) { *m = static_cast<quint8>(value & 0xFF); },
                          [&](bool* m) { *m = value != 0; }, [](auto) {}},
               data);
}

// Reads a field into its member, writing its default first when the key lacks it.
void LoadField(TRegistry& registry, const TFieldDescRec& field)
{
    const QString& name = field.FieldName;
    switch (field.FieldKind) {
    case TFieldKind::fdString:
        if (!registry.ValueExists(name))
            registry.WriteString(name, field.FieldDefault.toString());
        *std::get<QString*>(field.FieldData) = registry.ReadString(name);
        break;
    case TFieldKind::fdInteger:
        if (!registry.ValueExists(name))
            registry.WriteInteger(name, field.FieldDefault.toInt());
        // The value is read back even when the default has just been written, so a first start and
        // a later one fill the member by the same path.
        SetInteger(field.FieldData, registry.ReadInteger(name));
        break;
    case TFieldKind::fdBoolean:
        if (!registry.ValueExists(name))
            registry.WriteBool(name, field.FieldDefault.toBool());
        SetInteger(field.FieldData, registry.ReadBool(name) ? 1 : 0);
        break;
    default:
        break;
    }
}

void SaveField(TRegistry& registry, const TFieldDescRec& field)
{
    switch (field.FieldKind) {
    case TFieldKind::fdString:
        registry.WriteString(field.FieldName, *std::get<QString*>(field.FieldData));
        break;
    case TFieldKind::fdInteger:
        registry.WriteInteger(field.FieldName, IntegerValue(field.FieldData));
        break;
    case TFieldKind::fdBoolean:
        registry.WriteBool(field.FieldName, IntegerValue(field.FieldData) != 0);
        break;
    default:
        break;
    }
}

} // namespace

TConfigAbstract::TConfigAbstract(bool perVersionKey, const TProgramEnvironment& environment)
{
    FPerVersionKey = perVersionKey;
    FApplication.ExeName = environment.ProgramFilePath;
    FVersionInfo =
        std::make_unique<TInfoVersion>(this, environment.VersionResource, environment.OSVersion);
    // Software\<maker>\<program>[\<major version>], the maker's key holding its programs'.
    FKeyPath = u"Software\\"_s + VarduleMakerName() + u'\\' + FApplication.BaseName();
    // ProductMajorVersion reads FVersionInfo, which therefore has to be built before this point.
    if (FPerVersionKey)
        FKeyPath += u'\\' + ProductMajorVersion();
    FRegistry = std::make_unique<TRegistry>();
}

TConfigAbstract::~TConfigAbstract() = default;

// Kept apart from the base constructor because DefineFields is pure virtual: the descendant's
// version can be reached only once its own constructor is running. The fields must be defined
// first, since the load goes through the table they fill.
void TConfigAbstract::DefineAndLoad()
{
    DefineFields();
    LoadConfig();
}

TFieldDescRec TConfigAbstract::MakeFieldDescRec(const QString& fieldName, TFieldKind fieldKind,
                                                TFieldData fieldData, const QVariant& fieldDefault)
{
    if (fieldKind == TFieldKind::fdSubKey || fieldKind == TFieldKind::fdStringList)
        throw EVarduleError(u"TConfigAbstract.MakeFieldDescRec: Impossible de créer un champ "
                            u"étendu (sous clef: fdSubKey/fdStringList)"_s);
    return TFieldDescRec{fieldName, fieldKind, fieldData, fieldDefault};
}

void TConfigAbstract::AddFields(std::span<const TFieldDescRec> fields)
{
    // Fields are checked and added one at a time, so a refused one leaves those before it in the
    // table.
    for (const TFieldDescRec& f : fields) {
        if (f.FieldName.isEmpty())
            continue;
        // A member of the wrong type (or none) would be written through blindly: refuse it.
        const bool nullMember =
            std::visit(Overloaded{[](std::monostate) { return true; },
                                  [](auto* member) { return member == nullptr; }},
                       f.FieldData);
        if (nullMember || !BindingFits(f.FieldKind, f.FieldData))
            throw EVarduleError(
                u"TConfigAbstract.AddFields: Le membre lié au champ '%1' ne convient pas à son type."_s
                    .arg(f.FieldName));
        FFields.push_back(f);
    }
}

// A nested use ignores canCreate and takes over the state of the key as the outermost use left it.
TConfigAbstract::TKeyUse::TKeyUse(TConfigAbstract& store, bool canCreate) : FStore(store)
{
    if (FStore.FKeyUses == 0)
        FOpen = FStore.FRegistry->OpenKey(FStore.FKeyPath, canCreate);
    else
        FOpen = FStore.FRegistry->HasOpenKey();
    // Counted only after the opening: if OpenKey throws, the destructor does not run, and the
    // count must not keep a use that never began.
    ++FStore.FKeyUses;
}

TConfigAbstract::TKeyUse::~TKeyUse()
{
    // The outermost use closes the key; what it did not store is dropped.
    if (--FStore.FKeyUses == 0)
        FStore.FRegistry->CloseKey();
}

// The count is 1 only for the outermost use. Within a TSaveGroup, the use made by SaveConfig
// brings it to 2 and its Store does nothing; once that use has ended, Commit finds 1 and flushes
// everything together.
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
    for (const TFieldDescRec& field : FFields)
        LoadField(*FRegistry, field);
    // Whether the settings can be stored is found out now, once, rather than when the program
    // closes: a home that may not be written (a mandatory profile), a full disk or a folder that
    // cannot be made lets the program run on what it read, and says so once.
    const QString location = FRegistry->Location();
    try {
        key.Store();
        // Asked even after Store has returned normally, so that a problem reported as text is
        // handled as well as one that was thrown.
        if (const QString problem = FRegistry->WriteProblem(); !problem.isEmpty())
            ThrowUnwritable(location, problem);
    } catch (const ESettingsFileError& error) {
        // Only a failed write lets the program carry on; any other access error goes up to the
        // caller, with FNotKept still unset.
        if (error.Access() != TSettingsAccess::Write)
            throw;
        FNotKept = TSettingsNotKept{QFileInfo(location).absolutePath(), error.Reason()};
    }
}

void TConfigAbstract::SaveConfig()
{
    if (FNotKept)
        return;
    TKeyUse key(*this, true);
    for (const TFieldDescRec& field : FFields)
        SaveField(*FRegistry, field);
    // Reached only when each field has been written to the key: an exception on the way skips it,
    // and the changes are dropped when the key closes.
    key.Store();
}

// Gives the text before the first dot, "4" for "4.2.1", or the separate major version when there
// is no dot. The constructor may put the result in the key path, so a different result makes the
// program look for its settings under another key.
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
    // The four-argument arg() replaces the markers in a single pass, so a title that itself
    // contains "%2" is left as it is.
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
    // Reached only by a number outside the enumeration, cast to TAppCaption.
    return QString();
}

void TConfigAbstract::WriteWindowSetting(const TWindowSettingRec& rec)
{
    if (FNotKept)
        return;
    TKeyUse key(*this, false);
    FRegistry->WriteBinaryData(rec.Name, rec.Encode());
    key.Store();
}

// FNotKept is not consulted here: placements stored earlier can still be read when new ones cannot
// be saved.
std::optional<QByteArray> TConfigAbstract::ReadWindowSetting(const QString& name)
{
    QByteArray stored(TWindowSettingRec::Size, '\0');
    const TKeyUse key(*this, false);
    if (!key.IsOpen() || !FRegistry->ValueExists(name))
        return std::nullopt;
    const int count = FRegistry->ReadBinaryData(name, stored.data(), TWindowSettingRec::Size);
    // The buffer starts at the full record size; cutting it to the bytes read lets the caller see
    // that a stored value was shorter.
    stored.truncate(count);
    return stored;
}
