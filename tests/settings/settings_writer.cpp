// Vardule's settings saved again and again, as closing the main window saves them, until the
// process is killed: the registry tests kill it at random moments and read the file back.
// Every value of round r says r, so a file holding two rounds' values is seen at once.
// Prints "ready" once the settings are loaded, then the number of each round saved.
#include "TConfigInstance.h"
#include "uConfig.h"
#include "uVersionData.h"

#include <QCoreApplication>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TProgramEnvironment environment;
    environment.ProgramFilePath = u"/opt/vardule/Vardule"_s;
    environment.VersionResource = &VarduleVersionResource();
    environment.PrimaryScreenWidth = 1024;
    const TConfigInstance instance(environment);
    // The main window's placement as its save writes it: a window of fixed size keeps its place.
    TWindowSettingRec window;
    window.Name = WindowSettingName(TWindowKind::MainWindow, QString(), 0);
    std::printf("ready\n");
    std::fflush(stdout);

    const QString padding(8000, u'x');
    const int first = app.arguments().value(1).toInt();
    for (int round = first;; ++round) {
        const quint32 seconds = 1 + quint32(round) % 80000;
        Config->TotalTime->SetSeconds(seconds);
        Config->InterBeepTime->SetSeconds(seconds);
        Config->BeepActive = round % 2 == 1;
        Config->TypeFinalSound = round % 2;
        Config->TypeBeepSound = (round + 1) % 2;
        Config->TypeInc = round % 2;
        Config->UserScreenSize = quint8(round % 5);
        Config->FinalBeepPath = u"/sons/%1/"_s.arg(round) + padding;
        Config->IntermediateBeepPath = u"/bips/%1/"_s.arg(round) + padding;
        window.Left = round % 1000;
        window.Top = round % 700;
        TConfig::TSaveGroup save(*Config);
        Config->WriteWindowSetting(window);
        Config->SaveConfig();
        save.Commit();
        std::printf("%d\n", round);
        std::fflush(stdout);
    }
}
