/*
 * Moves one setting between a program member and a named value of the open registry key. The
 * constructor checks the pairing of kind and pointer once, so Load and Save can call std::get
 * without testing it again. Load first fills in an absent value, then reads it by the same path as
 * an existing one; Save goes the other way. Integers and booleans pass through IntegerValue and
 * SetInteger, which adapt to the member's width. The bound member must outlive the calls to Load
 * and Save.
 */
#include "uConfigField.h"

#include "uRegistry.h"
#include "uVarduleError.h"

#include <QByteArray>

using namespace Qt::StringLiterals;

namespace {

template <typename... F> struct Overloaded : F...
{
    using F::operator()...;
};

// fdSubKey and fdStringList reach the default and are refused, so a constructed field has one of
// the four kinds that Load and Save handle.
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
    case TFieldKind::fdBinary:
        return std::holds_alternative<std::byte*>(data);
    default:
        return false;
    }
}

} // namespace

TConfigField::TConfigField(const TConfigAbstract* owner, const QString& fieldName,
                           TFieldKind fieldKind, TFieldData fieldData, qint32 fieldSize,
                           const QVariant& fieldDefault)
    : FieldName(fieldName), FieldKind(fieldKind), FieldData(fieldData),
      FieldSize(fieldKind == TFieldKind::fdBinary ? fieldSize : 0), FieldDefault(fieldDefault)
{
    // The owner is only tested for null; the field keeps no pointer to it.
    if (owner == nullptr)
        throw EVarduleError(u"Le parent DOIT ETRE un objet TConfigAbstract."_s);
    // A member of the wrong type (or none) would be written through blindly: refuse it here.
    const bool nullMember = std::visit(Overloaded{[](std::monostate) { return true; },
                                                  [](auto* member) { return member == nullptr; }},
                                       FieldData);
    // FieldSize is already 0 for the kinds other than fdBinary, so the sign test matters for
    // binary members alone. A size of 0 passes.
    if (nullMember || !BindingFits(FieldKind, FieldData) || FieldSize < 0)
        throw EVarduleError(
            u"TConfigField.Create: Le membre lié au champ '%1' ne convient pas à son type."_s.arg(
                FieldName));
}

qint32 TConfigField::IntegerValue() const
{
    // An unsigned 4294967295 comes out as -1, and SetInteger turns -1 back into 4294967295, so the
    // bits survive a save and a load.
    return std::visit(Overloaded{[](qint32* m) { return *m; },
                                 [](quint32* m) { return static_cast<qint32>(*m); },
                                 [](quint8* m) { return static_cast<qint32>(*m); },
                                 [](bool* m) { return *m ? 1 : 0; }, [](auto) { return 0; }},
                      FieldData);
}

void TConfigField::SetInteger(qint32 value) const
{
    std::visit(Overloaded{[&](qint32* m) { *m = value; },
                          [&](quint32* m) { *m = static_cast<quint32>(value); },
                          [&](quint8* m) { *m = static_cast<quint8>(value & 0xFF); },
                          [&](bool* m) { *m = value != 0; }, [](auto) {}},
               FieldData);
}

void TConfigField::WriteBinaryMember(TRegistry& registry) const
{
    registry.WriteBinaryData(
        FieldName,
        QByteArray(reinterpret_cast<const char*>(std::get<std::byte*>(FieldData)), FieldSize));
}

void TConfigField::WriteDefault(TRegistry& registry) const
{
    switch (FieldKind) {
    case TFieldKind::fdString:
        registry.WriteString(FieldName, FieldDefault.toString());
        break;
    case TFieldKind::fdInteger:
        registry.WriteInteger(FieldName, FieldDefault.toInt());
        break;
    case TFieldKind::fdBoolean:
        registry.WriteBool(FieldName, FieldDefault.toBool());
        break;
    case TFieldKind::fdBinary:
        WriteBinaryMember(registry); // a binary field has no default: its member's bytes stand in
        break;
    default:
        break;
    }
}

void TConfigField::Load(TRegistry& registry) const
{
    // The default must be written before the read below, because ReadInteger throws on an absent
    // name. For a binary field this reads back the bytes just taken from the member, which stays
    // as it was.
    if (!registry.ValueExists(FieldName))
        WriteDefault(registry);
    switch (FieldKind) {
    case TFieldKind::fdString:
        *std::get<QString*>(FieldData) = registry.ReadString(FieldName);
        break;
    case TFieldKind::fdInteger:
        SetInteger(registry.ReadInteger(FieldName));
        break;
    case TFieldKind::fdBoolean:
        SetInteger(registry.ReadBool(FieldName) ? 1 : 0);
        break;
    case TFieldKind::fdBinary:
        // A stored block shorter than FieldSize replaces only the member's first bytes; a longer
        // one is refused by the registry.
        registry.ReadBinaryData(FieldName, std::get<std::byte*>(FieldData), FieldSize);
        break;
    default:
        break;
    }
}

void TConfigField::Save(TRegistry& registry) const
{
    // This changes only the registry's copy in memory; storage is touched by TRegistry::Flush.
    switch (FieldKind) {
    case TFieldKind::fdString:
        registry.WriteString(FieldName, *std::get<QString*>(FieldData));
        break;
    case TFieldKind::fdInteger:
        registry.WriteInteger(FieldName, IntegerValue());
        break;
    case TFieldKind::fdBoolean:
        registry.WriteBool(FieldName, IntegerValue() != 0);
        break;
    case TFieldKind::fdBinary:
        WriteBinaryMember(registry);
        break;
    default:
        break;
    }
}
