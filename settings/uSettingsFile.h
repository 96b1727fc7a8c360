#pragma once

#include "uIniDocument.h"
#include "uVarduleError.h"

#include <QString>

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
// Said once at start when the settings cannot be stored: the folder, the reason, and that the
// program runs all the same without keeping them.
QString NotKeptText(const QString& folder, const QString& reason);

// A settings file is far smaller than this; a larger file is not one.
inline constexpr qint64 SettingsFileMaxBytes = 1024 * 1024;

// Reads the settings file at path. False when there is none. A file that cannot be read as
// settings raises ESettingsFileError; one whose value cannot be read raises the type error
// naming the value. Either way the file is left as it is.
bool ReadSettingsFile(const QString& path, TIniDocument& document);

// Replaces the file at path by bytes in one step: the file holds either its old text or the new
// one, whenever the program is stopped. A symbolic link stays and its target is replaced; an
// existing file that may not be written is refused. Raises ESettingsFileError with the system's
// reason.
void ReplaceSettingsFile(const QString& path, const QByteArray& bytes);

// Empty when a save could replace the file at path now; otherwise the system's reason why not
// (the folder or the file may not be written). Leaves nothing behind.
QString SettingsWriteProblem(const QString& path);

// Removes what a save stopped midway left next to the file at path: its temporary copies, and
// the lock of an older Vardule whose process is gone.
void TidySettingsFolder(const QString& path);
