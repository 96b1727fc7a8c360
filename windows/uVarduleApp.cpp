#include "uVarduleApp.h"

#include "uProgramName.h"
#include "uVarduleError.h"
#include "uVersionData.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VARDULE_CHECK_LEAKS_AT_EXIT 1
#endif

using namespace Qt::StringLiterals;

TVarduleApp::TVarduleApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // The title names the application for the error box and the sound server. It is not set as
    // the display name, which Qt would append to every window title on X11.
    setApplicationName(ApplicationTitle(applicationFilePath()));

    // Without the translations installed, Qt's texts stay English and the program runs on.
    auto qtTexts = std::make_unique<QTranslator>();
    if (qtTexts->load(QLocale(QLocale::French, QLocale::France), u"qt"_s, u"_"_s,
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qtTexts->setParent(this);
        installTranslator(qtTexts.release());
    }
}

bool TVarduleApp::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowError(std::current_exception());
    }
    return false;
}

void TVarduleApp::ShowError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void TVarduleApp::ShowError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EVarduleError& caught) {
        ShowError(caught.Message());
    } catch (const std::exception& caught) {
        ShowError(QString::fromLocal8Bit(caught.what()));
    }
}

void EndProcess(int status)
{
    std::fflush(nullptr);
#ifdef VARDULE_CHECK_LEAKS_AT_EXIT
    // Ends the process with the sanitizer's exit code when something leaked.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

TProgramEnvironment CurrentEnvironment()
{
    TProgramEnvironment env;
    env.ProgramFilePath = QCoreApplication::applicationFilePath();
    env.VersionResource = &VarduleVersionResource();
    env.OSVersion = TOSVersion::Current();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        env.PrimaryScreenWidth = screen->geometry().width();
    return env;
}
