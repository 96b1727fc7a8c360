// Vardule: the classroom stopwatch.
#include "uConfig.h"
#include "uVarduleApp.h"
#include "uVarduleError.h"

#include <memory>

int main(int argc, char** argv)
{
    TVarduleApp app(argc, argv);

    // The settings exist before any window; a settings file that cannot be read ends the start.
    std::unique_ptr<TConfigInstance> config;
    try {
        config = std::make_unique<TConfigInstance>();
    } catch (const EVarduleError& error) {
        TVarduleApp::ShowError(error.Message());
        return 1;
    }
    return 0;
}
