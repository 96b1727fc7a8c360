// Vardule: the classroom stopwatch.
#include "UMain.h"
#include "uConfig.h"
#include "uSound.h"
#include "uVarduleApp.h"
#include "uVarduleError.h"

#include <QDir>
#include <QIcon>
#include <memory>

using namespace Qt::StringLiterals;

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
        TVarduleApp::ShowError(error.Message());
        return 1;
    }
    // The sound server is reached now rather than at the first cue of a run.
    PreloadSoundCues();
    mainForm->show();
    const int status = TVarduleApp::exec();
    mainForm.reset();
    return status;
}
