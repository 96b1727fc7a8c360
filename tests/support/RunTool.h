#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// What the end-to-end tests drive the X server with (xdotool, xprop, xwininfo, xclip, import).
enum class TToolFailure
{
    Warn, // a tool that fails is worth a line in the test's output
    Quiet // failing is an answer too (a window not there yet)
};

// Runs a tool to its end and returns what it wrote; an empty answer when it failed or did not
// finish within 15 seconds.
inline QByteArray Run(const QString& program, const QStringList& arguments,
                      TToolFailure failure = TToolFailure::Warn)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished();
        qWarning("%s did not finish", qPrintable(program));
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (failure == TToolFailure::Warn)
            qWarning("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(u' ')),
                     process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput();
}

// A failure message that says what became of a started program: a window that never showed is
// not the same fault when the program crashed, exited or is still running.
inline QByteArray WithOutcome(const char* what, QProcess& process)
{
    QByteArray text = what;
    // Its end is seen only when the process object is asked: nothing may have asked it yet.
    if (!process.waitForFinished(100))
        return text + ": the program still runs";
    if (process.exitStatus() == QProcess::CrashExit)
        return text + ": the program crashed (signal " + QByteArray::number(process.exitCode()) +
               ')';
    return text + ": the program ended with status " + QByteArray::number(process.exitCode());
}
