#pragma once

#include <QString>

// The program base name: the program file's name without its folder, up to its first ".", in
// the file's letter case ("VARDULE.EXE" -> "VARDULE").
QString ProgramBaseName(const QString& programFilePath);

// The application's title: the base name with every letter after the first in lower case
// ("VARDULE.EXE" -> "Vardule"). vavedav has its own (vavedav/uTopsClock.h).
QString ApplicationTitle(const QString& programFilePath);
