/*
 * Gives a test its own settings folder by redirecting an environment variable of the whole process
 * to a temporary directory. The key file methods and Environment all build their paths from that
 * directory, so what a test seeds is what settings code following XDG_CONFIG_HOME reads. Objects
 * whose lives overlap must end in reverse order, since each puts back the value it found.
 */
#pragma once

#include "SettingsFile.h"
#include "uProgramEnvironment.h"
#include "uVersionData.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// A private configuration folder for one test: XDG_CONFIG_HOME points into it while it lives.
class TempConfigHome
{
public:
    TempConfigHome()
    {
        // Saved before the overwrite below, as the destructor restores from it.
        FOld = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", FDir.path().toUtf8());
    }
    ~TempConfigHome() { qputenv("XDG_CONFIG_HOME", FOld); }

    QString Path() const { return FDir.path(); }
    QString FilePath(const QString& name) const { return FDir.filePath(name); }
    QString KeyFile(const QString& program = u"Vardule"_s, const QString& major = u"4"_s) const
    {
        // With the defaults this is Norvane/Vardule/4.conf under the folder.
        return SettingsFileIn(FDir.path(), program, major);
    }
    QString ReadKeyFile(const QString& program = u"Vardule"_s) const
    {
        QFile f(KeyFile(program));
        // A missing file and an empty one both read as an empty string.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void WriteKeyFile(const QString& text, const QString& program = u"Vardule"_s) const
    {
        // Opening creates the file but not its parent folders: they must exist already, as
        // TConfigFixture ensures with mkpath, or nothing is written.
        QFile f(KeyFile(program));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.toUtf8());
    }

    // The running program as Vardule sees it, under a chosen file name and screen width.
    TProgramEnvironment
    Environment(const QString& programFile = u"Vardule"_s, int screenWidth = 1024,
                const TVersionResource* version = &VarduleVersionResource()) const
    {
        TProgramEnvironment env;
        // Only a path is composed here; no bin folder or program file is created.
        env.ProgramFilePath = FDir.path() + u"/bin/"_s + programFile;
        env.VersionResource = version;
        env.OSVersion = TOSVersion{6, 1, 0, 3, u"Debian GNU/Linux 12 (bookworm)"_s};
        env.PrimaryScreenWidth = screenWidth;
        return env;
    }

private:
    QTemporaryDir FDir;
    QByteArray FOld;
};
