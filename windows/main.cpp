// Vardule: the classroom stopwatch.
#include "UMain.h"
#include "uConfig.h"
#include "uProgramName.h"
#include "uSettingsFile.h"
#include "uSingleInstance.h"
#include "uSound.h"
#include "uVarduleApp.h"
#include "uVarduleError.h"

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

} // namespace

int main(int argc, char** argv)
{
    TVarduleApp app(argc, argv);
    // The icon of the desktop entry, at every size drawn; the entry's name lets the desktop tie
    // the windows to it.
    QIcon icon;
    for (const QString& name : QDir(u":/windows"_s).entryList({u"vardule-*.png"_s}))
        icon.addFile(u":/windows/"_s + name);
    TVarduleApp::setWindowIcon(icon);
    TVarduleApp::setDesktopFileName(u"example.norvane.Vardule"_s);

    // One Vardule at a time: two would write the one settings file over each other. A second
    // start brings the running one to the front and ends there, before reading any setting.
    TSingleInstance instance(u"Norvane-"_s + ProgramBaseName(TVarduleApp::applicationFilePath()));
    if (!instance.Claim())
        return 0;
    QPointer<TMain> shown;
    QObject::connect(&instance, &TSingleInstance::ActivationRequested, &app,
                     [&shown] { ShowInFront(shown.data()); });

    // The settings exist before any window and outlive them all; a settings file that cannot
    // be read ends the start, as does a stored window placement that cannot be read.
    std::unique_ptr<TConfigInstance> config;
    std::unique_ptr<TMain> mainForm;
    try {
        config = std::make_unique<TConfigInstance>();
        mainForm = std::make_unique<TMain>();
        Config->Application().MainForm = mainForm.get();
        Config->LoadWindowSetting(0);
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
