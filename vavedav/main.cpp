#include "montre.h"
#include "uQtTranslation.h"
#include "uTopsClock.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(
        vavedav::ApplicationTitle(QFileInfo(QApplication::applicationFilePath()).fileName()));
    vavedav::InstallQtTranslation(app);

    THMS window;
    window.show();
    return QApplication::exec();
}
