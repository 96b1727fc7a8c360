#pragma once

#include "uRegularFile.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Makes a folder read-only for the life of the object, also for root (who ignores the write
// permission: the immutable attribute stops root too). Reason() is what the system then says.
class TReadOnlyFolder
{
public:
    explicit TReadOnlyFolder(const QString& path) : FPath(path)
    {
        QFile::setPermissions(FPath, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (::geteuid() == 0)
            FImmutable = QProcess::execute(u"chattr"_s, {u"+i"_s, FPath}) == 0;
        const QByteArray probe = QFile::encodeName(FPath + u"/probe"_s);
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
        } else {
            FReason = SystemErrorText(errno);
        }
    }
    ~TReadOnlyFolder() { Restore(); }
    TReadOnlyFolder(const TReadOnlyFolder&) = delete;
    TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;

    bool IsReadOnly() const { return !FReason.isEmpty(); }
    const QString& Reason() const { return FReason; }
    void Restore()
    {
        if (FImmutable)
            QProcess::execute(u"chattr"_s, {u"-i"_s, FPath});
        FImmutable = false;
        QFile::setPermissions(FPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner);
    }

private:
    QString FPath;
    bool FImmutable = false;
    QString FReason;
};
