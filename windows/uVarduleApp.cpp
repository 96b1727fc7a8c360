#include "uVarduleApp.h"

#include "uProgramName.h"
#include "uVarduleError.h"

#include <QMessageBox>

using namespace Qt::StringLiterals;

TVarduleApp::TVarduleApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationDisplayName(ApplicationTitle(applicationFilePath()));
}

bool TVarduleApp::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EVarduleError& error) {
        ShowError(error.Message());
    } catch (const std::exception& error) {
        ShowError(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

void TVarduleApp::ShowError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
