#pragma once

// Vardule reads and writes its settings file itself, in the INI shape QSettings gives it (files
// written by QSettings and by earlier Vardules load as they are), rather than through QSettings:
// - a damaged file is refused whole, naming the line or the value that is wrong, and left
//   untouched for the teacher to correct. QSettings reads what it can of such a file, says only
//   that its format is wrong, and reads some damaged values (an unterminated quote, a bad
//   escape) as other values, which its next save would write back;
// - a save is one replacement of the whole file, made by uSettingsFile with the system's reason
//   for any failure, and only once every value has been read: the file holds the old settings
//   or the new ones, never a mix, and lines the program does not own come back as they were.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

// One stored value of a settings file.
struct TIniValue
{
    enum class TKind : quint8
    {
        Text,  // a text ("@@" at its start stands for one "@")
        Bytes, // @ByteArray(...)
        Other, // another typed form (@Variant(...), @Rect(...)...): kept, never read as ours
    };

    TKind Kind = TKind::Text;
    QString Text;
    QByteArray Bytes;

    static TIniValue FromText(const QString& text) { return {TKind::Text, text, {}}; }
    static TIniValue FromBytes(const QByteArray& bytes) { return {TKind::Bytes, {}, bytes}; }
};

// Why a settings file's text was refused.
class EIniFormat : public std::exception
{
public:
    enum class TKind : quint8
    {
        NotText,    // not UTF-8 text: UTF-16, binary data, NUL bytes
        BadLine,    // a line that is neither a section, a value, a comment nor blank
        WrongValue, // a value whose text cannot be read (an unterminated quote, a bad escape)
    };

    EIniFormat(TKind kind, int line, QString key) : FKind(kind), FLine(line), FKey(std::move(key))
    {}
    TKind Kind() const { return FKind; }
    int Line() const { return FLine; } // from 1; 0 for the whole file
    const QString& Key() const { return FKey; }
    const char* what() const noexcept override { return "settings file format"; }

private:
    TKind FKind;
    int FLine;
    QString FKey;
};

// The text of a settings file in the INI shape that QSettings reads and writes: sections in
// brackets, "key=value" lines, values escaped as QSettings escapes them, binary values as
// @ByteArray(...). The reader is strict: what it cannot read exactly it refuses (EIniFormat)
// instead of guessing, so no value is ever replaced by a misreading. Lines it is not asked to
// change are written back as they were read, comments and other sections included.
class TIniDocument
{
public:
    // Throws EIniFormat.
    static TIniDocument Parse(const QByteArray& bytes);
    QByteArray Serialize() const;

    // The values of the [General] section (and of the lines before any section).
    bool Contains(const QString& key) const;
    std::optional<TIniValue> Value(const QString& key) const;
    void SetValue(const QString& key, const TIniValue& value);
    // The keys set since the document was read, in the order of their first change.
    const QStringList& ChangedKeys() const { return FChanged; }
    bool IsChanged() const { return !FChanged.isEmpty(); }
    void ClearChanged() { FChanged.clear(); }

    // A value as it is written after "key=".
    static QByteArray EscapedValue(const TIniValue& value);
    // The value of the text after "key=" (throws EIniFormat::WrongValue with an empty key).
    static TIniValue UnescapedValue(const QString& text);

private:
    struct TLine
    {
        QString Raw; // as read, without its line break
        bool IsEntry = false;
        bool IsGeneral = false; // an entry or header of the general section
        bool IsHeader = false;
        QString Key;
        TIniValue Value;
        bool Rewritten = false;
    };

    qsizetype FindEntry(const QString& key) const;
    qsizetype InsertionPoint();

    QList<TLine> FLines;
    QStringList FChanged;
};
