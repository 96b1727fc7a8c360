// Vardule: the classroom stopwatch.
#include "UMain.h"
#include "uConfig.h"
#include "uSound.h"
#include "uVarduleApp.h"
#include "uVarduleError.h"

#include <memory>

int main(int argc, char** argv)
{
    TVarduleApp app(argc, argv);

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
