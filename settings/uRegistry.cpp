#include "uRegistry.h"

#include "uVarduleError.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

QString TypeErrorText(const QString& name)
{
    return u"Type de données incorrect pour '%1'"_s.arg(name);
}

QString WriteErrorText(const QString& name)
{
    return u"Echec à la définition des données pour '%1'"_s.arg(name);
}

QString ReadErrorText(const QString& name)
{
    return u"Echec à l'obtention des données pour '%1'"_s.arg(name);
}

TRegistry::TRegistry() = default;

TRegistry::~TRegistry()
{
    CloseKey();
}

QString TRegistry::StorageLocation(const QString& keyPath)
{
#ifdef Q_OS_WIN
    return u"HKEY_CURRENT_USER\\"_s + keyPath;
#else
    QString relative = keyPath;
    if (relative.startsWith(u"Software\\"_s, Qt::CaseInsensitive))
        relative.remove(0, 9);
    relative.replace(u'\\', u'/');
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir::cleanPath(base + u'/' + relative + u".conf"_s);
#endif
}

bool TRegistry::OpenKey(const QString& keyPath, bool canCreate)
{
    CloseKey();
    const QString location = StorageLocation(keyPath);
#ifdef Q_OS_WIN
    FSettings = std::make_unique<QSettings>(location, QSettings::NativeFormat);
    Q_UNUSED(canCreate);
    return true;
#else
    const QFileInfo file(location);
    if (!file.exists()) {
        if (!canCreate || !QDir().mkpath(file.absolutePath()))
            return false;
    }
    FSettings = std::make_unique<QSettings>(location, QSettings::IniFormat);
    return true;
#endif
}

void TRegistry::CloseKey()
{
    FSettings.reset();
}

bool TRegistry::ValueExists(const QString& name) const
{
    return FSettings != nullptr && FSettings->contains(name);
}

void TRegistry::Write(const QString& name, const QVariant& value)
{
    if (FSettings == nullptr)
        throw EVarduleError(WriteErrorText(name));
    FSettings->setValue(name, value);
    FSettings->sync();
    if (FSettings->status() != QSettings::NoError)
        throw EVarduleError(WriteErrorText(name));
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    Write(name, value);
}

QString TRegistry::ReadString(const QString& name) const
{
    if (!ValueExists(name))
        return QString();
    const QVariant v = FSettings->value(name);
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        throw EVarduleError(TypeErrorText(name));
    case QMetaType::QStringList:
        // A text with commas typed by hand into the file comes back as a list.
        return v.toStringList().join(u',');
    default:
        return v.toString();
    }
}

void TRegistry::WriteInteger(const QString& name, qint32 value)
{
    Write(name, value);
}

qint32 TRegistry::ReadInteger(const QString& name) const
{
    if (!ValueExists(name))
        throw EVarduleError(ReadErrorText(name));
    const QVariant v = FSettings->value(name);
    bool ok = false;
    qint64 n = 0;
    switch (v.typeId()) {
    case QMetaType::QString:
        n = v.toString().trimmed().toLongLong(&ok, 10);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        n = v.toLongLong(&ok);
        break;
    default:
        break;
    }
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        throw EVarduleError(TypeErrorText(name));
    return static_cast<qint32>(n);
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

bool TRegistry::ReadBool(const QString& name) const
{
    return ReadInteger(name) != 0;
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& bytes)
{
    Write(name, bytes);
}

int TRegistry::ReadBinaryData(const QString& name, void* buffer, int capacity) const
{
    if (!ValueExists(name))
        return 0;
    const QVariant v = FSettings->value(name);
    if (v.typeId() != QMetaType::QByteArray)
        throw EVarduleError(TypeErrorText(name));
    const QByteArray bytes = v.toByteArray();
    if (bytes.size() > capacity)
        throw EVarduleError(TypeErrorText(name));
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    return int(bytes.size());
}
