// Vardule: the classroom stopwatch.
#include "UMain.h"
#include "uConfig.h"
#include "uDesktopX11.h"
#include "uProgramName.h"
#include "uSettingsErrors.h"
#include "uSingleInstance.h"
#include "uSoundThread.h"
#include "uVarduleApp.h"
#include "uVarduleError.h"
#include "uVersionData.h"

#include <QDir>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <memory>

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

// Whether the user chose Qt's platform: QT_QPA_PLATFORM or -platform on the command line.
bool PlatformChosen(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView arg(argv[i]);
        if (arg == "-platform" || arg == "--platform" || arg.startsWith("-platform=") ||
            arg.startsWith("--platform="))
            return true;
    }
    return false;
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

// Ends the desktop's "starting…" feedback of a later start, which gave way to this Vardule.
void EndLaunchFeedback(const TLaunchTokens& launch)
{
    if (X11DesktopReachable()) {
        X11EndStartup(launch.StartupId);
        return;
    }
    // On Wayland, Qt hands the token to the compositor with the next activation.
    if (!launch.ActivationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", launch.ActivationToken);
}

// The whole program, from the application object to its end; returns the exit status.
int RunVardule(int& argc, char** argv)
{
    // What the desktop gave this start for its launch feedback, before Qt takes it.
    const TLaunchTokens launch{qgetenv("DESKTOP_STARTUP_ID"), qgetenv("XDG_ACTIVATION_TOKEN")};
    TPlatformChoice platform(argc, argv);
    TVarduleApp app(argc, argv);
    platform.Forget();
    // The icon of the desktop entry, at every size drawn; the entry's name lets the desktop tie
    // the windows to it.
    QIcon icon;
    for (const QString& name : QDir(u":/windows"_s).entryList({u"vardule-*.png"_s}))
        icon.addFile(u":/windows/"_s + name);
    TVarduleApp::setWindowIcon(icon);
    TVarduleApp::setDesktopFileName(VarduleApplicationId());

    // One Vardule at a time: two would write the one settings file over each other. A second
    // start brings the running one to the front and ends there, before reading any setting.
    TSingleInstance instance(VarduleMakerName() + u'-' +
                             ProgramBaseName(TVarduleApp::applicationFilePath()));
    if (!instance.Claim(launch))
        return 0;
    QPointer<TMain> shown;
    QObject::connect(&instance, &TSingleInstance::ActivationRequested, &app,
                     [&shown](const TLaunchTokens& later) {
                         EndLaunchFeedback(later);
                         ShowInFront(shown.data());
                     });

    // The settings exist before any window and outlive them all; a settings file that cannot
    // be read ends the start, as does a stored window placement that cannot be read.
    std::unique_ptr<TConfigInstance> config;
    std::unique_ptr<TMain> mainForm;
    try {
        config = std::make_unique<TConfigInstance>();
        mainForm = std::make_unique<TMain>();
        Config->Application().MainForm = mainForm.get();
        Config->LoadWindowSetting(TWindowKind::MainWindow);
    } catch (const EVarduleError& error) {
        mainForm.reset();
        qCritical("%s", qUtf8Printable(error.Message())); // also for a start from a terminal
        TVarduleApp::ShowError(error.Message());
        return 1;
    }
    // The sound server is reached now rather than at the first cue of a run.
    PreloadSoundCues();
    shown = mainForm.get();
    mainForm->show();
    // Settings that cannot be kept are said once, over the window, as soon as it is up (and on
    // the terminal, for a start from one).
    if (const auto& notKept = Config->SettingsNotKept())
        qWarning("%s", qUtf8Printable(NotKeptText(notKept->Folder, notKept->Reason)));
    QTimer::singleShot(0, mainForm.get(), [&mainForm] { ShowSettingsNotKept(mainForm.get()); });
    const int status = TVarduleApp::exec();
    mainForm.reset();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Every window, the settings and the sound thread are closed inside; the libraries'
    // own teardown is skipped (see EndProcess).
    EndProcess(RunVardule(argc, argv));
}
