// Vardule: the classroom stopwatch.
#include "UMain.h"
#include "uAboutText.h"
#include "uBusyCursor.h"
#include "uCommandLine.h"
#include "uConfig.h"
#include "uDesktopX11.h"
#include "uDisplayAtStart.h"
#include "uProgramName.h"
#include "uRunCommands.h"
#ifndef Q_OS_WIN
#include "uRunService.h"
#endif
#include "uSessionEnd.h"
#include "uSettingsErrors.h"
#include "uSingleInstance.h"
#include "uSoundThread.h"
#include "uVarduleApp.h"
#include "uVarduleError.h"
#include "uVersionData.h"
#include "uWaveFileCheck.h"
#include "uWindowPlacement.h"
#ifdef Q_OS_WIN
#include "uWindowsConsole.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Brings what Vardule shows now to the front: the box or window that waits for an answer, else
// the main window (out of the taskbar if it was minimized).
void ShowInFront(QWidget* mainForm)
{
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr)
        window = mainForm;
    if (window == nullptr || window->isHidden())
        return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
}

// How long the work left for after the main window's first painting waits for it at most (a
// window started minimized, say, is not painted).
constexpr int FirstPaintWaitMs = 1000;

// Runs `work` once, on this thread, just after `window` has been painted for the first time, or
// after FirstPaintWaitMs: what the first window does not need does not delay it.
class TAfterFirstPaint : public QObject
{
public:
    TAfterFirstPaint(QWidget* window, std::function<void()> work)
        : QObject(window), FWork(std::move(work))
    {
        window->installEventFilter(this);
        QTimer::singleShot(FirstPaintWaitMs, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Queued: the painting and its sending to the display end first.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { Run(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void Run()
    {
        if (FWork)
            std::exchange(FWork, {})();
        deleteLater();
    }

    std::function<void()> FWork;
};

void AfterFirstPaint(QWidget* window, std::function<void()> work)
{
    new TAfterFirstPaint(window, std::move(work));
}

// How long a display that refuses connections is given at the start: an X server that has just
// reset takes a moment.
constexpr int DisplayWaitMs = 3000;

// Whether the command line chooses Qt's platform (-platform).
bool PlatformArgument(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView arg(argv[i]);
        if (arg == "-platform" || arg == "--platform" || arg.startsWith("-platform=") ||
            arg.startsWith("--platform="))
            return true;
    }
    return false;
}

// Whether the user chose Qt's platform: QT_QPA_PLATFORM or -platform on the command line.
bool PlatformChosen(int argc, char** argv)
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || PlatformArgument(argc, argv);
}

// On a Wayland session a program can neither place its windows nor keep one above the others:
// the stopwatch strip needs both. Vardule goes through Xwayland (Qt's xcb platform) there, and
// starts on Wayland only when no X server answers. A platform the user chose is kept. The
// choice is Vardule's alone: programs it starts (the mail program) get the session as it was.
class TPlatformChoice
{
public:
    TPlatformChoice(int argc, char** argv)
    {
        const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                             qgetenv("XDG_SESSION_TYPE") == "wayland";
        if (!wayland || PlatformChosen(argc, argv))
            return;
        FSet = qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY")
                                              ? QByteArrayLiteral("wayland;xcb")
                                              : QByteArrayLiteral("xcb;wayland"));
    }
    // Once Qt has chosen.
    void Forget()
    {
        if (FSet)
            qunsetenv("QT_QPA_PLATFORM");
        FSet = false;
    }

private:
    bool FSet = false;
};

// The command line as Qt reads it, before any application object exists.
QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void Print(std::FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

// A command's outcome for the terminal: the status line on standard output, a refusal's reason
// on standard error.
void PrintReply(const TRunReply& reply)
{
    if (reply.Status != TCommandStatus::Done)
        Print(stderr, u"Vardule : "_s + reply.Text + u'\n');
    else if (!reply.Text.isEmpty())
        Print(stdout, reply.Text + u'\n');
}

// What the lock file and the socket are called in the runtime folder; needs the application
// object.
QString SingleInstanceName()
{
    return VarduleMakerName() + u'-' + ProgramBaseName(QCoreApplication::applicationFilePath());
}

// Prints the running Vardule's answer to a request and gives the exit status. Without a running
// Vardule, a Run or a Remote gives nothing: this process is to become Vardule and do it.
std::optional<int> SendToRunning(int& argc, char** argv, const TRunRequest& request)
{
    // No display is needed to send a command: only the socket, with Qt Core's application.
    const QCoreApplication app(argc, argv);
    TSingleInstance instance(SingleInstanceName());
    TRunReply reply;
    switch (instance.Send(request, &reply)) {
    case TSendOutcome::Answered:
        PrintReply(reply);
        return int(reply.Status);
    case TSendOutcome::NotRunning:
        // These open the stopwatch: this process becomes the Vardule that does it.
        if (request.Command == TRunCommand::Run || request.Command == TRunCommand::Remote)
            return std::nullopt;
        Print(stderr, u"Vardule n'est pas lancé.\n"_s);
        return int(TCommandStatus::Refused);
    case TSendOutcome::NoAnswer:
        break;
    }
    Print(stderr, u"Vardule : le Vardule lancé ne répond pas.\n"_s);
    return int(TCommandStatus::Refused);
}

// Ends the desktop's "starting…" feedback of a later start, which gave way to this Vardule.
void EndLaunchFeedback(const TLaunchTokens& launch)
{
    if (X11DesktopReachable()) {
        X11EndStartup(launch.StartupId);
        return;
    }
    // On Wayland, Qt hands the token to the compositor with the next activation: it reads it from
    // the environment, which the sound thread must have done reading as it opened (a getenv
    // there and a setenv here at once can crash).
    if (!launch.ActivationToken.isEmpty()) {
        SoundThread().WaitUntilOpen();
        qputenv("XDG_ACTIVATION_TOKEN", launch.ActivationToken);
    }
}

// The icon of the desktop entry, at every size drawn; the entry's name lets the desktop tie the
// windows to it.
void ShowAsTheDesktopEntry()
{
    QIcon icon;
    for (const QString& name : QDir(u":/windows"_s).entryList({u"vardule-*.png"_s}))
        icon.addFile(u":/windows/"_s + name);
    TVarduleApp::setWindowIcon(icon);
    TVarduleApp::setDesktopFileName(VarduleApplicationId());
}

// Another start came first, after all: the command goes to it. The exit status.
int HandOver(TSingleInstance& instance, const std::optional<TRunRequest>& request)
{
    if (!request)
        return 0;
    TRunReply reply;
    if (instance.Send(*request, &reply) != TSendOutcome::Answered)
        return int(TCommandStatus::Refused);
    PrintReply(reply);
    return int(reply.Status);
}

// Once the window is up, the sound server is reached and the settings' sound files are read
// through, rather than at the first cue of a run; a teacher cannot press anything sooner.
void PrepareSoundsOnceShown(TMain* form, const TConfig& settings)
{
    AfterFirstPaint(form, [form, &settings] {
        PreloadSoundCues();
        QStringList soundFiles;
        for (const TSoundKind kind : {TSoundKind::Final, TSoundKind::Beep, TSoundKind::Warning}) {
            if (SoundSourceOf(settings.SoundType(kind)) == TSoundSource::File)
                soundFiles << settings.SoundPath(kind);
        }
        CheckSoundFilesAhead(soundFiles, form);
    });
}

// The whole program, from the application object to its end; returns the exit status.
// `request`: a command of the command line to carry out once the main window is up (a Run
// that found no Vardule running).
int RunVardule(int& argc, char** argv, const std::optional<TRunRequest>& request)
{
    // What the desktop gave this start for its launch feedback, before Qt takes it.
    const TLaunchTokens launch{qgetenv("DESKTOP_STARTUP_ID"), qgetenv("XDG_ACTIVATION_TOKEN")};
    TPlatformChoice platform(argc, argv);
    // Said plainly, where Qt would abort, when no X server answers.
    TDisplayAtStart display;
    if (OnlyXcb(qgetenv("QT_QPA_PLATFORM"), PlatformArgument(argc, argv))) {
        if (const std::optional<QString> why = display.Reach(DisplayWaitMs)) {
            Print(stderr, *why + u'\n');
            return 1;
        }
    }
    TVarduleApp app(argc, argv);
    display.Release();
    platform.Forget();
    ShowAsTheDesktopEntry();

    // One Vardule at a time: two would write the one settings file over each other. A second
    // start brings the running one to the front and ends there, before reading any setting.
    TSingleInstance instance(SingleInstanceName());
    if (!instance.Claim(launch))
        return HandOver(instance, request);
    QPointer<TMain> shown;
    QObject::connect(&instance, &TSingleInstance::ActivationRequested, &app,
                     [&shown](const TLaunchTokens& later) {
                         EndLaunchFeedback(later);
                         ShowInFront(shown.data());
                     });

    // The settings exist before any window and outlive them all; a settings file that cannot
    // be read ends the start, as does a stored window placement that cannot be read.
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TMain> mainForm;
    try {
        {
            const TBusyCursor busy;
            config = std::make_unique<TConfig>(CurrentEnvironment());
        }
        config->VersionInfo().Notes() = AboutNotes();
        mainForm = std::make_unique<TMain>(*config);
        LoadWindowSetting(*config, TWindowKind::MainWindow, mainForm.get());
    } catch (const EVarduleError& error) {
        mainForm.reset();
        qCritical("%s", qUtf8Printable(error.Message())); // also for a start from a terminal
        TVarduleApp::ShowError(error.Message());
        return 1;
    }
    shown = mainForm.get();
    mainForm->show();
    PrepareSoundsOnceShown(mainForm.get(), *config);
    // Settings that cannot be kept are said once, over the window, as soon as it is up (and on
    // the terminal, for a start from one).
    if (const auto& notKept = config->SettingsNotKept())
        qWarning("%s", qUtf8Printable(NotKeptText(notKept->Folder, notKept->Reason)));
    QTimer::singleShot(0, mainForm.get(),
                       [&mainForm, &config] { ShowSettingsNotKept(*config, mainForm.get()); });

    // Other programs drive the stopwatch through the socket (the command line), D-Bus (not on
    // Windows, which has no session bus) and the phones' remote, with the same commands.
    TRunCommands commands(*config, mainForm.get());
    instance.SetCommandHandler(
        [&commands](const TRunRequest& command, const TRunCommands::TReplyHandler& done) {
            commands.Execute(command, done);
        });
#ifndef Q_OS_WIN
    TRunService service(&commands);
    service.Register();
#endif
    if (request) {
        QTimer::singleShot(0, &commands, [&commands, command = *request] {
            commands.Execute(command, [](const TRunReply& reply) { PrintReply(reply); });
        });
    }

    // The session's end (logout, shutdown, SIGTERM/SIGHUP/SIGINT) keeps what closing keeps.
    TSessionEnd sessionEnd;
    QObject::connect(&sessionEnd, &TSessionEnd::SaveRequested, mainForm.get(),
                     [&mainForm] { mainForm->SaveUnattended(); });
    QObject::connect(&sessionEnd, &TSessionEnd::EndRequested, mainForm.get(),
                     [&mainForm] { mainForm->EndUnattended(); });

    const int status = TVarduleApp::exec();
    instance.SetCommandHandler({});
    mainForm.reset();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef Q_OS_WIN
    AttachParentConsole();
#endif
    // The command line is read before anything needs a display: --help, --version, a bad option
    // and the commands for a running Vardule work without one.
    const TCommandLine line = ParseCommandLine(ArgumentsOf(argc, argv));
    std::optional<TRunRequest> request;
    switch (line.Action) {
    case TCommandLineAction::Help:
        Print(stdout, CommandLineHelp());
        return 0;
    case TCommandLineAction::Version:
        Print(stdout, VersionLine() + u'\n');
        return 0;
    case TCommandLineAction::Invalid:
        Print(stderr, u"Vardule : "_s + line.Error + u'\n');
        return int(TCommandStatus::BadInput);
    case TCommandLineAction::Send:
        if (const std::optional<int> status = SendToRunning(argc, argv, line.Request))
            return *status;
        request = line.Request;
        break;
    case TCommandLineAction::Start:
        break;
    }
    // Every window, the settings and the sound thread are closed inside; the libraries'
    // own teardown is skipped (see EndProcess).
    EndProcess(RunVardule(argc, argv, request));
}
