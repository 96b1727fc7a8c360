#pragma once

#include <QString>
#include <QVariant>
#include <cstddef>
#include <variant>

class TConfigAbstract;
class TRegistry;

// How a setting is stored.
enum class TFieldKind : quint8
{
    fdString = 0,
    fdInteger = 1,
    fdBoolean = 2,
    fdBinary = 3,
    fdSubKey = 4,
    fdStringList = 5,
};

// The member a field is bound to. An 8-bit integer member takes the low 8 bits of the stored
// integer and is saved as a whole 32-bit integer.
using TFieldData =
    std::variant<std::monostate, QString*, qint32*, quint32*, quint8*, bool*, std::byte*>;

// The description of one field, as a descendant declares it.
struct TFieldDescRec
{
    QString FieldName;
    TFieldKind FieldKind = TFieldKind::fdString;
    TFieldData FieldData;
    qint32 FieldSize = 0;  // bytes of an fdBinary member
    QVariant FieldDefault; // text, 32-bit integer or boolean
};

// One persisted setting: loads its member from the open key (writing the default first when
// the value is absent) and saves it. Never owns the member it is bound to.
class TConfigField
{
public:
    TConfigField(const TConfigAbstract* owner, const QString& fieldName, TFieldKind fieldKind,
                 TFieldData fieldData, qint32 fieldSize, const QVariant& fieldDefault);

    void Load(TRegistry& registry) const;
    void Save(TRegistry& registry) const;

    const QString FieldName;
    const TFieldKind FieldKind;
    const TFieldData FieldData;
    const qint32 FieldSize;
    const QVariant FieldDefault;

private:
    void WriteDefault(TRegistry& registry) const;
    void WriteBinaryMember(TRegistry& registry) const;
    qint32 IntegerValue() const;
    void SetInteger(qint32 value) const;
};
