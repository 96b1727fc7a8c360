#pragma once

#include "uRunRequest.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// What Vardule's command line asks for.
enum class TCommandLineAction : quint8
{
    Start,   // no command: start Vardule (or bring the running one to the front)
    Help,    // print the help and end
    Version, // print the version and end
    Send,    // hand Request to the running Vardule
    Invalid, // a bad option or value: Error says which; nothing is sent
};

struct TCommandLine
{
    TCommandLineAction Action = TCommandLineAction::Start;
    TRunRequest Request;
    QString Error; // one line, in French
};

// The command line's meaning, arguments[0] being the program. Qt's own options (-platform xcb,
// -session ID, -style ...) are taken and left for Qt; any other option, a stray argument, two
// commands at once or a bad value make it Invalid.
TCommandLine ParseCommandLine(const QStringList& arguments);

// A duration as a teacher types it: HH:MM:SS, MM:SS (minutes and seconds under 60 after a
// colon), or a whole number followed by s, min or h ("90s", "10min", "1h"); in seconds. Nothing
// for any other text; the bounds of a run are the caller's to check.
std::optional<qint64> ParseDuration(QStringView text);

// The help --help prints, in French, lines of at most 80 characters.
QString CommandLineHelp();
// The line --version prints: "Vardule 4.2.0.1".
QString VersionLine();
