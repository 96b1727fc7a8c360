#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QSettings;

// Access to the current user's settings, addressed by backslash-separated key paths with typed
// values (text, 32-bit integer, binary). On Windows it is the registry under HKEY_CURRENT_USER;
// elsewhere each key is one INI file in the user's configuration folder, named after the key
// path without its leading "Software\" (Software\Norvane\Vardule\4 -> Norvane/Vardule/4.conf).
// Every write reaches the disk at once, atomically: the old file or the new one, never a mix.
class TRegistry
{
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    bool OpenKey(const QString& keyPath, bool canCreate);
    void CloseKey();
    bool HasOpenKey() const { return FSettings != nullptr; }

    bool ValueExists(const QString& name) const;

    void WriteString(const QString& name, const QString& value);
    QString ReadString(const QString& name) const;
    void WriteInteger(const QString& name, qint32 value);
    qint32 ReadInteger(const QString& name) const;
    void WriteBool(const QString& name, bool value);
    bool ReadBool(const QString& name) const;
    void WriteBinaryData(const QString& name, const QByteArray& bytes);
    // Copies the stored bytes to buffer and returns their count; 0 and buffer untouched when
    // the value is absent.
    int ReadBinaryData(const QString& name, void* buffer, int capacity) const;

    // Where a key lives: the INI file's path, or the registry path on Windows.
    static QString StorageLocation(const QString& keyPath);

private:
    void Write(const QString& name, const QVariant& value);

    std::unique_ptr<QSettings> FSettings;
};

QString TypeErrorText(const QString& name);  // "Type de données incorrect pour '%s'"
QString WriteErrorText(const QString& name); // "Echec à la définition des données pour '%s'"
QString ReadErrorText(const QString& name);  // "Echec à l'obtention des données pour '%s'"
