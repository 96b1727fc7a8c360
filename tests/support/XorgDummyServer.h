#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The first X display number from `first` that no server holds, here or in another root on this
// machine: a chroot has a /tmp of its own but shares the abstract sockets, which X clients try
// first.
inline int FreeXDisplay(int first)
{
    QFile file(u"/proc/net/unix"_s);
    const QByteArray sockets = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    int number = first;
    while (QFile::exists(u"/tmp/.X%1-lock"_s.arg(number)) ||
           QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(number)) ||
           sockets.contains(QByteArray(" @/tmp/.X11-unix/X" + QByteArray::number(number) + '\n')))
        ++number;
    return number;
}

// A real X server for one test: Xorg with the dummy video driver, whose RandR outputs can be
// set up as several monitors and whose screen saver works (unlike Xvfb's). Xorg needs root; Start
// says why when it cannot be had, and the test then skips what needs it.
class XorgDummyServer
{
public:
    ~XorgDummyServer()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(5000))
                FProcess.kill();
            FProcess.waitForFinished(2000);
        }
    }

    // Starts the server on a free display number with a virtual screen of the given size, which
    // bounds the monitors set up later.
    bool Start(QString* why, int virtualWidth = 3200, int virtualHeight = 1080)
    {
        const QString xorg = QStandardPaths::findExecutable(u"Xorg"_s);
        if (xorg.isEmpty())
            return Fail(why, u"Xorg is not installed"_s);
        if (!QFile::exists(u"/usr/lib/xorg/modules/drivers/dummy_drv.so"_s))
            return Fail(why, u"the dummy video driver is not installed"_s);
        if (::geteuid() != 0)
            return Fail(why, u"Xorg with the dummy driver needs root"_s);
        if (!FDir.isValid())
            return Fail(why, u"no temporary folder"_s);

        FDisplay = u":%1"_s.arg(FreeXDisplay(150));

        const QString config = FDir.filePath(u"xorg.conf"_s);
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return Fail(why, u"cannot write the server's configuration"_s);
        file.write(
            u"Section \"Device\"\n  Identifier \"dummy\"\n  Driver \"dummy\"\n"
            "  VideoRam 256000\nEndSection\n"
            "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 5.0-1000.0\n"
            "  VertRefresh 5.0-200.0\nEndSection\n"
            "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"dummy\"\n"
            "  Monitor \"monitor\"\n  DefaultDepth 24\n  SubSection \"Display\"\n"
            "    Depth 24\n    Virtual %1 %2\n  EndSubSection\nEndSection\n"_s.arg(virtualWidth)
                .arg(virtualHeight)
                .toUtf8());
        file.close();

        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start(xorg,
                       {FDisplay, u"-config"_s, config, u"-logfile"_s, FDir.filePath(u"xorg.log"_s),
                        u"-noreset"_s, u"-nolisten"_s, u"tcp"_s, u"-novtswitch"_s, u"-sharevts"_s});
        if (!FProcess.waitForStarted(5000))
            return Fail(why, u"Xorg did not start"_s);
        for (int i = 0; i < 100; ++i) {
            // Answered by this server, not by one that held the number outside this /tmp.
            if (Run(u"xdpyinfo"_s, {}) && FProcess.state() == QProcess::Running)
                return true;
            if (FProcess.state() == QProcess::NotRunning)
                break;
            QThread::msleep(100);
        }
        return Fail(why, u"Xorg did not answer: "_s + QString::fromLocal8Bit(FProcess.readAll()));
    }

    QString Display() const { return FDisplay; }

    // Runs an X client (xrandr, xset...) against this server; true when it succeeds.
    bool Run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
    {
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, FDisplay);
        client.setProcessEnvironment(env);
        client.start(program, arguments);
        if (!client.waitForFinished(10000))
            return false;
        if (output)
            *output = client.readAllStandardOutput();
        return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    }

private:
    static bool Fail(QString* why, const QString& text)
    {
        if (why)
            *why = text;
        return false;
    }

    QTemporaryDir FDir;
    QProcess FProcess;
    QString FDisplay;
};
