#pragma once

#include "DesktopTool.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// The real Vardule (VARDULE_BINARY) on the X server DISPLAY names, with a configuration folder
// of its own, started and driven as a teacher would: its settings stored before the start, the
// stopwatch opened from the main window. The program is killed if a test leaves it running.

// Spots of the main window's client area, as its controls are laid out.
inline constexpr QPoint BtnShowChrono{25 + 52, 240 + 13};
// Spots of the run bar's client area.
inline constexpr QPoint BtnRun{19, 19};
inline constexpr QPoint BtnQuit{120 + 19, 19};

inline const QString MainTitle = u"Vardule 4.2"_s;
inline const QString BarTitle = u"Vardule 4.2 - Dialogue de visualisation"_s;
inline const QString DisplayTitle = u"WatchChrono"_s;

// One run of the Vardule program as a client: its exit status and what it wrote.
struct TCall
{
    int Status = -1;
    QString Out;
    QString Err;
};

// Runs the Vardule program with `arguments` as a client, in `environment`; waits for its end.
inline TCall CallVardule(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess client;
    client.setProcessEnvironment(environment);
    client.start(QStringLiteral(VARDULE_BINARY), arguments);
    if (!client.waitForFinished(30000) || client.exitStatus() != QProcess::NormalExit) {
        client.kill();
        client.waitForFinished();
        return {};
    }
    return {client.exitCode(), QString::fromUtf8(client.readAllStandardOutput()),
            QString::fromUtf8(client.readAllStandardError())};
}

class TVarduleUnderTest
{
public:
    TVarduleUnderTest() = default;
    ~TVarduleUnderTest()
    {
        for (QProcess* process : {FVardule.get(), FHolder.get()}) {
            if (process != nullptr && process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }
    TVarduleUnderTest(const TVarduleUnderTest&) = delete;
    TVarduleUnderTest& operator=(const TVarduleUnderTest&) = delete;

    bool IsValid() const { return FConfig.isValid(); }
    QString KeyFile() const { return SettingsFileIn(FConfig.path()); }
    // The configuration folder it runs with (XDG_CONFIG_HOME).
    QString ConfigHome() const { return FConfig.path(); }
    QProcess& Process() { return *FVardule; }

    // Settings for the next start, as INI lines of the [General] section.
    bool Store(const QByteArray& lines) const
    {
        if (!QDir().mkpath(QFileInfo(KeyFile()).path()))
            return false;
        QFile file(KeyFile());
        return file.open(QIODevice::WriteOnly) && file.write("[General]\n" + lines) >= 0;
    }

    // Starts Vardule with `arguments`; false when the program could not be started.
    bool Start(const QStringList& arguments = {})
    {
        // Xvfb resets whenever its last client leaves (the Vardule that just ended, an xdotool
        // call) and refuses connections while it does: a client held open across the start
        // keeps the server up while Vardule connects.
        if (FHolder) {
            FHolder->kill();
            FHolder->waitForFinished();
        }
        FHolder = std::make_unique<QProcess>();
        FHolder->start(u"xdotool"_s, {u"sleep"_s, u"5"_s});
        if (!FHolder->waitForStarted() ||
            !QTest::qWaitFor(
                [] { return !Xdotool({u"getmouselocation"_s}, TToolFailure::Quiet).isEmpty(); },
                ServerWaitMs))
            return false;
        // A key whose release was lost (the window closed on its press) stays down and repeats
        // into the next window, closing an error box at once.
        Xdotool({u"keyup"_s, u"Return"_s, u"Escape"_s}, TToolFailure::Quiet);

        FVardule = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_s, FConfig.path());
        environment.remove(u"QT_QPA_PLATFORM"_s);
        FVardule->setProcessEnvironment(environment);
        FVardule->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FVardule->start(QStringLiteral(VARDULE_BINARY), arguments);
        return FVardule->waitForStarted();
    }

    // Waits for the program to end: its exit status, -1 when it did not end or crashed.
    int Finish(int timeoutMs = 15000)
    {
        if (!FVardule || !FVardule->waitForFinished(timeoutMs))
            return -1;
        return FVardule->exitStatus() == QProcess::NormalExit ? FVardule->exitCode() : -1;
    }

    // Opens the stopwatch from the main window and waits for the run bar to be in its place
    // under the display; the bar and the display, either empty when it did not show.
    QPair<QString, QString> OpenStopwatch(const QString& main)
    {
        Click(main, BtnShowChrono.x(), BtnShowChrono.y());
        const QString bar = WaitForWindow(BarTitle);
        const QString display = WaitForWindow(DisplayTitle);
        if (bar.isEmpty() || display.isEmpty())
            return {bar, display};
        WaitUntilGone(main);
        // The window manager may still be moving the bar when it shows: a click aimed at a
        // button must find it where the button is.
        const bool placed = QTest::qWaitFor([&] {
            const QRect shown = Geometry(display);
            return Frame(bar).topLeft() == QPoint(shown.left(), shown.bottom() + 1);
        });
        if (!placed)
            qWarning("the run bar is not right under the display");
        return {bar, display};
    }

private:
    // How long the X server may take to take connections again after a reset.
    static constexpr int ServerWaitMs = 5000;

    QTemporaryDir FConfig;
    std::unique_ptr<QProcess> FVardule;
    std::unique_ptr<QProcess> FHolder; // an X client kept open while Vardule connects
};
