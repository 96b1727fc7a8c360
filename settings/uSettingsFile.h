#pragma once

#include "uIniDocument.h"
#include "uVarduleError.h"

#include <QString>

// A settings file that cannot be read or written: the message names the file and the reason.
class ESettingsFileError : public EVarduleError
{
public:
    ESettingsFileError(QString message, QString file, QString reason)
        : EVarduleError(std::move(message)), FFile(std::move(file)), FReason(std::move(reason))
    {}
    const QString& File() const { return FFile; }
    const QString& Reason() const { return FReason; }

private:
    QString FFile;
    QString FReason;
};

// "Echec à la lecture du fichier de réglages '<file>' : <reason>. ..."
QString UnreadableFileText(const QString& file, const QString& reason);
// "Echec à l'enregistrement du fichier de réglages '<file>' : <reason>."
QString UnwritableFileText(const QString& file, const QString& reason);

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

// Removes what a save stopped midway left next to the file at path: its temporary copies, and
// the lock of an older Vardule whose process is gone.
void TidySettingsFolder(const QString& path);
