#pragma once

// The settings file on disk: read whole and checked, replaced whole in one step, and the
// leftovers of a save cut short tidied away.

#include "uIniDocument.h"
#include "uSettingsErrors.h"

#include <QString>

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
