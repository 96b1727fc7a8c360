#pragma once

#include "uIniDocument.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QSettings;

// Access to the current user's settings, addressed by backslash-separated key paths with typed
// values (text, 32-bit integer, binary). On Windows it is the registry under HKEY_CURRENT_USER;
// elsewhere each key is one INI file in the user's configuration folder, named after the key
// path without its leading "Software\" (Software\Norvane\Vardule\4 -> Norvane/Vardule/4.conf).
//
// Opening a key reads it whole; writes change that copy, and Flush stores every change at once:
// the file is replaced whole, so it holds the old values or the new ones, never a mix. Closing a
// key drops the changes not flushed.
class TRegistry
{
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // False when the key does not exist and may not be created. A key that may be created but
    // whose folder cannot be made opens all the same, empty: Flush then raises the
    // ESettingsFileError naming the file and the reason. A key whose file cannot be read as
    // settings raises ESettingsFileError, one holding a value that cannot be read the same
    // error naming the value; the file is left untouched.
    bool OpenKey(const QString& keyPath, bool canCreate);
    void CloseKey();
    bool HasOpenKey() const { return FOpen; }
    // Stores the changes made since the key was opened or last flushed, if any.
    void Flush();
    // Empty when the open key could be stored now; otherwise the reason why not.
    QString WriteProblem() const;
    // Where the open key lives (see StorageLocation).
    const QString& Location() const { return FLocation; }

    bool ValueExists(const QString& name) const;

    void WriteString(const QString& name, const QString& value);
    // A text holding a line break or another control character raises the type error.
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
    void Write(const QString& name, const TIniValue& value);
    // Raises the error of a value of the open key that cannot be read as `expected`.
    [[noreturn]] void WrongValue(const QString& name, const QString& expected) const;

    bool FOpen = false;
    QString FFolderProblem; // why the folder of the open key cannot be made, if it cannot
    QString FLocation;
    TIniDocument FDocument;
};
