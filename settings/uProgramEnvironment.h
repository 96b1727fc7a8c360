#pragma once

#include "uInfoOS.h"
#include "uVersionData.h"

#include <QString>

// What the settings take from the running program and its machine at start: the program
// file, its version data, the host system and the primary screen's width. The program reads
// them at start (CurrentEnvironment, in windows/); tests give their own.
struct TProgramEnvironment
{
    QString ProgramFilePath;
    const TVersionResource* VersionResource = nullptr;
    TOSVersion OSVersion;
    int PrimaryScreenWidth = 0;
};

// The application as the settings see it: its program file and its title.
struct TApplicationInfo
{
    QString ExeName;

    // The program file's name up to its first ".", in the file's letter case.
    QString BaseName() const;
    // The base name with every letter after the first in lower case ("VARDULE" -> "Vardule").
    QString Title() const;
};
