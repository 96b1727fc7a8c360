#pragma once

#include "uVarduleError.h"

#include <QString>

// What the settings tell the teacher when they cannot be read or kept: the error type and its
// texts, shared by the store (uRegistry) and the file it lives in (uSettingsFile).

// What failed on a settings file: reading it (the settings are not known) or storing them.
enum class TSettingsAccess : quint8
{
    Read,
    Write,
};

// A settings file that cannot be read or written: the message names the file and the reason.
class ESettingsFileError : public EVarduleError
{
public:
    ESettingsFileError(QString message, QString file, QString reason, TSettingsAccess access)
        : EVarduleError(std::move(message)), FFile(std::move(file)), FReason(std::move(reason)),
          FAccess(access)
    {}
    const QString& File() const { return FFile; }
    const QString& Reason() const { return FReason; }
    TSettingsAccess Access() const { return FAccess; }

private:
    QString FFile;
    QString FReason;
    TSettingsAccess FAccess;
};

// "Echec à la lecture du fichier de réglages '<file>' : <reason>. ..."
QString UnreadableFileText(const QString& file, const QString& reason);
// "Echec à l'enregistrement du fichier de réglages '<file>' : <reason>."
QString UnwritableFileText(const QString& file, const QString& reason);
// The reason given for a value of the file that cannot be read: "la valeur 'TotalTime' n'est
// pas un nombre entier", or, without `expected`, "type de données incorrect pour 'TotalTime'".
QString WrongValueReason(const QString& name, const QString& expected = {});
// The value `name` of the settings file cannot be read: an unreadable file's error, whose text
// names the file, the value and what to do.
[[noreturn]] void ThrowWrongValue(const QString& file, const QString& name,
                                  const QString& expected = {});
// The unreadable and unwritable file's errors, with their texts.
[[noreturn]] void ThrowUnreadable(const QString& file, const QString& reason);
[[noreturn]] void ThrowUnwritable(const QString& file, const QString& reason);
// Said once at start when the settings cannot be stored: the folder, the reason, and that the
// program runs all the same without keeping them.
QString NotKeptText(const QString& folder, const QString& reason);

// A value written or read while no key is open, or read while absent: a fault of the program,
// not of the file.
QString WriteErrorText(const QString& name); // "Echec à la définition des données pour '%s'"
QString ReadErrorText(const QString& name);  // "Echec à l'obtention des données pour '%s'"
