/*
 * Offers one key of named values, held in the native registry on Windows and in a .conf file
 * elsewhere. OpenKey reads the key into a TIniDocument, the typed reads and writes work on that
 * copy in memory, and Flush stores it if something was set. CloseKey drops the copy without
 * storing it, so Flush must come first. For an absent name, ReadString gives an empty text and
 * ReadBinaryData 0 bytes, while ReadInteger and ReadBool throw.
 */
#include "uRegistry.h"

#include "uRegularFile.h"
#include "uSettingsErrors.h"
#include "uSettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() = default;

QString TRegistry::StorageLocation(const QString& keyPath)
{
#ifdef Q_OS_WIN
    return u"HKEY_CURRENT_USER\\"_s + keyPath;
#else
    // The registry's root of every program's key has no folder of its own in the user's
    // configuration folder.
    static constexpr QStringView SoftwareRoot = u"Software\\";
    // Software\Foo\Bar becomes Foo/Bar.conf under the user's configuration folder; a path without
    // the Software root keeps all its parts.
    QString relative = keyPath;
    if (relative.startsWith(SoftwareRoot, Qt::CaseInsensitive))
        relative.remove(0, SoftwareRoot.size());
    relative.replace(u'\\', u'/');
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir::cleanPath(base + u'/' + relative + u".conf"_s);
#endif
}

namespace {

// Creates the folder of the settings file at location; empty when done, otherwise the reason.
[[maybe_unused]] QString MakeFolder(const QString& location)
{
    const QString folder = QFileInfo(location).absolutePath();
    if (QDir().mkpath(folder))
        return QString();
    // The reason, from the nearest part of the path that exists.
    QFileInfo existing(folder);
    // Climbs until a part exists: for /a/b/c with only /a present it stops at /a. The second test
    // ends the loop at the root, which is its own parent.
    while (!existing.exists() && existing.absolutePath() != existing.absoluteFilePath())
        existing = QFileInfo(existing.absolutePath());
    return !existing.isDir()        ? SystemErrorText(ENOTDIR)
           : !existing.isWritable() ? SystemErrorText(EACCES)
                                    : u"le dossier ne peut pas être créé"_s;
}

} // namespace

#ifdef Q_OS_WIN

// The registry key's values, read into the same document a settings file gives.
bool TRegistry::OpenKey(const QString& keyPath, bool canCreate)
{
    CloseKey();
    FLocation = StorageLocation(keyPath);
    QSettings key(FLocation, QSettings::NativeFormat);
    // An absent key and an empty one look alike here, so both give false unless creation is
    // allowed.
    if (!canCreate && key.allKeys().isEmpty() && key.childGroups().isEmpty())
        return false;
    FDocument = TIniDocument();
    for (const QString& name : key.childKeys()) {
        const QVariant v = key.value(name);
        // Integers are kept as decimal text, the form they have in a settings file, so that
        // ReadInteger works the same way on both.
        switch (v.typeId()) {
        case QMetaType::QByteArray:
            FDocument.SetValue(name, TIniValue::FromBytes(v.toByteArray()));
            break;
        case QMetaType::QString:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            FDocument.SetValue(name, TIniValue::FromText(v.toString()));
            break;
        default:
            FDocument.SetValue(name, TIniValue{TIniValue::TKind::Other, v.toString(), {}});
            break;
        }
    }
    // SetValue listed each loaded name as changed; without this the next Flush would write them
    // all back.
    FDocument.ClearChanged();
    FOpen = true;
    return true;
}

void TRegistry::Flush()
{
    if (!FOpen || !FDocument.IsChanged())
        return;
    QSettings key(FLocation, QSettings::NativeFormat);
    for (const QString& name : FDocument.ChangedKeys()) {
        // The names in ChangedKeys were put into the document by SetValue, so Value finds each of
        // them.
        const TIniValue value = *FDocument.Value(name);
        if (value.Kind == TIniValue::TKind::Bytes) {
            key.setValue(name, value.Bytes);
        } else {
            bool isNumber = false;
            const int number = value.Text.toInt(&isNumber);
            key.setValue(name, isNumber ? QVariant(number) : QVariant(value.Text));
        }
    }
    // setValue may only queue the change; sync stores it, and status must be asked afterwards to
    // see a failure.
    key.sync();
    if (key.status() != QSettings::NoError)
        ThrowUnwritable(FLocation, u"accès refusé"_s);
    FDocument.ClearChanged();
}

QString TRegistry::WriteProblem() const
{
    return QSettings(FLocation, QSettings::NativeFormat).isWritable() ? QString()
                                                                      : u"accès refusé"_s;
}

#else

bool TRegistry::OpenKey(const QString& keyPath, bool canCreate)
{
    // The old key is closed first and the members are set last, so an exception or a false result
    // leaves the registry closed rather than half open.
    CloseKey();
    const QString location = StorageLocation(keyPath);
    TIniDocument document;
    QString folderProblem;
    if (!ReadSettingsFile(location, document)) {
        if (!canCreate)
            return false;
        // A folder that cannot be made does not prevent opening: the reason is kept, reported by
        // WriteProblem and thrown by Flush once there is something to store.
        folderProblem = MakeFolder(location);
    }
    if (folderProblem.isEmpty())
        TidySettingsFolder(location);
    FLocation = location;
    FFolderProblem = folderProblem;
    FDocument = std::move(document);
    FOpen = true;
    return true;
}

void TRegistry::Flush()
{
    if (!FOpen || !FDocument.IsChanged())
        return;
    if (!FFolderProblem.isEmpty())
        ThrowUnwritable(FLocation, FFolderProblem);
    ReplaceSettingsFile(FLocation, FDocument.Serialize());
    // Reached only when the replacement did not throw, so after a failure the changes stay pending
    // and a later Flush tries them again.
    FDocument.ClearChanged();
}

QString TRegistry::WriteProblem() const
{
    if (!FOpen)
        return QString();
    if (!FFolderProblem.isEmpty())
        return FFolderProblem;
    return SettingsWriteProblem(FLocation);
}

#endif

void TRegistry::CloseKey()
{
    FOpen = false;
    FDocument = TIniDocument();
    FLocation.clear();
    FFolderProblem.clear();
}

bool TRegistry::ValueExists(const QString& name) const
{
    return FOpen && FDocument.Contains(name);
}

void TRegistry::Write(const QString& name, const TIniValue& value)
{
    // Unlike reads, which treat a closed key as having no values, a write to a closed key is an
    // error.
    if (!FOpen)
        throw EVarduleError(WriteErrorText(name));
    FDocument.SetValue(name, value);
}

// The readers rely on this not returning: ReadBinaryData would otherwise go on to copy more than
// the buffer holds.
void TRegistry::WrongValue(const QString& name, const QString& expected) const
{
    ThrowWrongValue(FLocation, name, expected);
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    Write(name, TIniValue::FromText(value));
}

QString TRegistry::ReadString(const QString& name) const
{
    if (!ValueExists(name))
        return QString();
    const TIniValue v = *FDocument.Value(name);
    // A line break or another control character in a text is not what the teacher typed; it
    // would not survive being shown and saved again.
    if (v.Kind != TIniValue::TKind::Text ||
        std::any_of(v.Text.cbegin(), v.Text.cend(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        WrongValue(name, u"un texte d'une seule ligne"_s);
    return v.Text;
}

void TRegistry::WriteInteger(const QString& name, qint32 value)
{
    Write(name, TIniValue::FromText(QString::number(value)));
}

qint32 TRegistry::ReadInteger(const QString& name) const
{
    if (!ValueExists(name))
        throw EVarduleError(ReadErrorText(name));
    const TIniValue v = *FDocument.Value(name);
    bool ok = false;
    // Parsing in 64 bits lets 2147483648 be read and then refused by the range test. Text that is
    // no number, or a value of another kind, leaves ok false.
    qint64 n = 0;
    if (v.Kind == TIniValue::TKind::Text)
        n = v.Text.trimmed().toLongLong(&ok, 10);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        WrongValue(name, u"un nombre entier"_s);
    return static_cast<qint32>(n);
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

bool TRegistry::ReadBool(const QString& name) const
{
    // Any number but 0 is true, so 5 reads as true; the word "true" is no integer and is refused.
    return ReadInteger(name) != 0;
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& bytes)
{
    Write(name, TIniValue::FromBytes(bytes));
}

int TRegistry::ReadBinaryData(const QString& name, void* buffer, int capacity) const
{
    if (!ValueExists(name))
        return 0;
    const TIniValue v = *FDocument.Value(name);
    // A shorter block is accepted, and the returned count tells how many bytes of the buffer were
    // filled.
    if (v.Kind != TIniValue::TKind::Bytes || v.Bytes.size() > capacity)
        WrongValue(name, QString());
    std::memcpy(buffer, v.Bytes.constData(), size_t(v.Bytes.size()));
    return int(v.Bytes.size());
}
