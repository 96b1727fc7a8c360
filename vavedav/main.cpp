#include "montre.h"
#include "uQtTranslation.h"
#include "uTopsClock.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(
        vavedav::ApplicationTitle(QFileInfo(QApplication::applicationFilePath()).fileName()));
    vavedav::InstallQtTranslation(app);
    // The icon of the desktop entry, at every size drawn; the entry's name lets the desktop tie
    // the window to it.
    QIcon icon;
    for (const QString& name : QDir(u":/vavedav"_s).entryList({u"vavedav-*.png"_s}))
        icon.addFile(u":/vavedav/"_s + name);
    QApplication::setWindowIcon(icon);
    QApplication::setDesktopFileName(u"example.norvane.vavedav"_s);

    THMS window;
    window.show();
    return QApplication::exec();
}
