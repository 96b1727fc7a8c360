// End to end: a click on the mail line, on a real X display, reaches the desktop's mail handler
// through xdg-open. The handler registered here is a script that writes down what it receives;
// on a desktop with no mail handler at all, the click ends in the warning.
#include "AboutBoxFixture.h"
#include "uAboutBox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestAboutBoxMail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void clickOpensTheDesktopMailHandler();
    void noMailHandlerWarns();

private:
    // The desktop xdg-open sees: only this user's handlers and applications, under `home`.
    static void UseDesktop(const QString& home);
    static void WriteFile(const QString& path, const QByteArray& text,
                          QFile::Permissions permissions = {});

    QTemporaryDir FDir;
    QString FReceived;
};

void TestAboutBoxMail::WriteFile(const QString& path, const QByteArray& text,
                                 QFile::Permissions permissions)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
    file.close();
    if (permissions)
        QVERIFY(file.setPermissions(permissions));
}

void TestAboutBoxMail::initTestCase()
{
    QVERIFY(FDir.isValid());
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs an X display");
    QVERIFY2(!QStandardPaths::findExecutable(u"xdg-open"_s).isEmpty(), "needs xdg-open");
    QVERIFY2(!FDir.path().contains(u' '), "the handler's path must not hold a blank");

    const QString handler = FDir.filePath(u"catch-mail"_s);
    FReceived = FDir.filePath(u"received"_s);
    // Written whole, then renamed: the test never reads half an address.
    WriteFile(handler,
              "#!/bin/sh\nprintf '%s' \"$1\" > \"" + FReceived.toUtf8() + ".part\" && mv \"" +
                  FReceived.toUtf8() + ".part\" \"" + FReceived.toUtf8() + "\"\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteFile(FDir.filePath(u"data/applications/vardule-test-mail.desktop"_s),
              "[Desktop Entry]\nType=Application\nName=Vardule test mail\nExec=" +
                  handler.toUtf8() + " %u\nMimeType=x-scheme-handler/mailto;\nNoDisplay=true\n");
    WriteFile(FDir.filePath(u"config/mimeapps.list"_s),
              "[Default Applications]\nx-scheme-handler/mailto=vardule-test-mail.desktop\n");
}

void TestAboutBoxMail::UseDesktop(const QString& home)
{
    QVERIFY(QDir().mkpath(home + u"/config-dirs"_s));
    QVERIFY(QDir().mkpath(home + u"/data-dirs"_s));
    // xdg-open and xdg-mime, started by the program, see only this desktop: no desktop
    // environment (their generic path), this user's handler list and applications, no
    // system-wide ones, and no web browser to fall back on.
    qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
    qputenv("XDG_DATA_HOME", (home + u"/data"_s).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + u"/config"_s).toUtf8());
    qputenv("XDG_CONFIG_DIRS", (home + u"/config-dirs"_s).toUtf8());
    qputenv("XDG_DATA_DIRS", (home + u"/data-dirs"_s).toUtf8());
    qputenv("BROWSER", "vardule-test-no-browser");
    for (const char* name : {"KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "MATE_DESKTOP_SESSION_ID", "DESKTOP_SESSION", "WAYLAND_DISPLAY"})
        qunsetenv(name);
}

void TestAboutBoxMail::clickOpensTheDesktopMailHandler()
{
    UseDesktop(FDir.path());
    TAboutFixture data(true);
    QTemporaryDir program;
    WriteFile(program.filePath(u"info.add"_s), "Salle 12\nPoste du professeur\n");
    TAboutBox box(nullptr, data.info.get(), program.filePath(u"Vardule.exe"_s));

    // Shown modally as the program shows it; the user clicks the address, then OK.
    bool exposed = false;
    bool received = false;
    bool warned = false;
    QTimer::singleShot(0, &box, [&] {
        exposed = QTest::qWaitForWindowExposed(&box);
        if (!exposed) {
            box.close();
            return;
        }

        // A picture of the box as the display shows it, for whoever runs the test by hand.
        const QString shots = qEnvironmentVariable("VARDULE_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            box.screen()->grabWindow(box.winId()).save(QDir(shots).filePath(u"about-box.png"_s));

        QTest::mouseClick(box.MailLabel, Qt::LeftButton, {}, QPoint(3, 3));
        received = QTest::qWaitFor([&] { return QFile::exists(FReceived); }, 20000);
        warned = QApplication::activeModalWidget() != &box;
        QTest::mouseClick(box.OkButton, Qt::LeftButton);
    });
    box.ShowInfo(data.info->Notes());

    QVERIFY(exposed);
    QVERIFY2(received, "the mail handler received nothing");
    QVERIFY2(!warned, "a warning came up: the desktop refused the address");
    QVERIFY(!box.isVisible());

    QFile file(FReceived);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray address = file.readAll();
    const QString mail = data.info->GetInfo(11);
    QVERIFY2(address.startsWith(QByteArray("mailto:" + mail.toUtf8() + "?Subject=")),
             address.constData());
    QCOMPARE(QUrl::fromPercentEncoding(address),
             u"mailto:"_s + mail +
                 u"?Subject=(Vardule Version 4.2)&Body=Information concernant le programme "
                 "(Ne pas effacer): [ExeName:Vardule.exe]/[FileVersion:4.2.0.1]/"
                 "[ProductVersion:4.2.0.0]"_s);
}

void TestAboutBoxMail::noMailHandlerWarns()
{
    QTemporaryDir bare;
    UseDesktop(bare.path());
    TAboutFixture data(true);
    QTemporaryDir program;
    TAboutBox box(nullptr, data.info.get(), program.filePath(u"Vardule.exe"_s));

    bool exposed = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool boxStayed = false;
    bool warned = false;
    QTimer::singleShot(0, &box, [&] {
        exposed = QTest::qWaitForWindowExposed(&box);
        if (!exposed) {
            box.close();
            return;
        }
        // The warning, modal, is read and closed from the event loop it runs.
        QTimer watch;
        connect(&watch, &QTimer::timeout, &watch, [&] {
            auto* warning = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (warning == nullptr)
                return;
            title = warning->windowTitle();
            text = warning->text();
            icon = warning->icon();
            warning->accept();
        });
        watch.start(10);
        QTest::mouseClick(box.MailLabel, Qt::LeftButton, {}, QPoint(3, 3));
        warned = QTest::qWaitFor([&] { return !text.isEmpty(); }, 20000);
        boxStayed = box.isVisible();
        QTest::mouseClick(box.OkButton, Qt::LeftButton);
    });
    box.ShowInfo(data.info->Notes());

    QVERIFY(exposed);
    QVERIFY2(warned, "no warning: the failure passed for a success");
    QCOMPARE(text, u"Erreur lors de l'essai d 'envoie du Mail"_s);
    QCOMPARE(title, u"Avertissement"_s);
    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY(boxStayed);
}

QTEST_MAIN(TestAboutBoxMail)
#include "tst_uAboutBoxMail.moc"
