#include "montre.h"
#include "uQtTranslation.h"
#include "uTopsClock.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

using namespace Qt::StringLiterals;

namespace {
// Qt's X11 platform sends window pictures through shared memory unless this is set.
constexpr char NoSharedMemory[] = "QT_XCB_NO_MITSHM";
} // namespace

int main(int argc, char* argv[])
{
    // The clock paints its whole label ten times a second. Through shared memory, Qt must wait
    // for the X server to have read the last picture before painting over it: a round trip, and
    // two more wake-ups, at every tenth, which cost more than sending the label's pixels over
    // the connection. The choice is made here, for this program alone: a value the user set is
    // kept, and programs started later do not inherit ours. Other platforms ignore it.
    const bool chosenHere = !qEnvironmentVariableIsSet(NoSharedMemory);
    if (chosenHere)
        qputenv(NoSharedMemory, "1");
    QApplication app(argc, argv);
    if (chosenHere)
        qunsetenv(NoSharedMemory);
    QApplication::setApplicationName(
        vavedav::ApplicationTitle(QFileInfo(QApplication::applicationFilePath()).fileName()));
    vavedav::InstallQtTranslation(app);
    // The icon of the desktop entry, at every size drawn; the entry's name lets the desktop tie
    // the window to it.
    QIcon icon;
    for (const QString& name : QDir(u":/vavedav"_s).entryList({u"vavedav-*.png"_s}))
        icon.addFile(u":/vavedav/"_s + name);
    QApplication::setWindowIcon(icon);
    QApplication::setDesktopFileName(QStringLiteral(VAVEDAV_APP_ID));

    THMS window;
    window.show();
    return QApplication::exec();
}
