/*
 * Opens an address through the desktop and calls failed when that is reported not to have worked.
 * On X11 and Wayland, ShellOpen starts xdg-open and returns; the answer comes later through
 * QProcess signals, which need a running event loop. Elsewhere, or when xdg-open is not found,
 * failed runs before ShellOpen returns.
 */
#include "uShellOpen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Whether Qt opens addresses on this platform by starting xdg-open without waiting for it.
bool OpensThroughXdgOpen()
{
    const QString platform = QGuiApplication::platformName();
    return platform == u"xcb"_s || platform.startsWith(u"wayland"_s);
}

void OpenWithXdgOpen(const QUrl& url, QObject* context, std::function<void()> failed)
{
    const QString program = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (program.isEmpty()) {
        failed();
        return;
    }
    // The helper outlives the window that asked: it is reaped when it ends, whenever that is.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    const QDeadlineTimer answerTime(ShellOpenAnswerMs);
    // Becomes null when the asking object is destroyed, so a late answer does not call into a
    // closed window.
    const QPointer<QObject> asker(context);
    const auto report = [asker, failed] {
        if (asker)
            failed();
    };
    // A process that failed to start never emits finished, so it is reported and released here. A
    // crash does emit finished and is left to that handler, which avoids a double report.
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, report](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         report();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, report, answerTime](int exitCode, QProcess::ExitStatus status) {
                         // With the limit at 10000 ms, exit code 3 after 2 s is reported; the same
                         // code after 12 s is not.
                         if ((status != QProcess::NormalExit || exitCode != 0) &&
                             !answerTime.hasExpired())
                             report();
                         process->deleteLater();
                     });
    // Started last, so that both handlers are connected before a signal can come.
    process->start();
}

} // namespace

void ShellOpen(const QUrl& url, QObject* context, std::function<void()> failed)
{
    if (OpensThroughXdgOpen())
        OpenWithXdgOpen(url, context, std::move(failed));
    else if (!QDesktopServices::openUrl(url))
        failed();
}
