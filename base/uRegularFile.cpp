#include "uRegularFile.h"

#include <QFileInfo>
#include <system_error>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::generic_category().message(error));
}

namespace {

TFileOpen OpenFailure(const QString& reason)
{
    TFileOpen result;
    result.Status = TFileOpen::TStatus::Failed;
    result.Reason = reason;
    return result;
}

} // namespace

#ifdef Q_OS_UNIX

namespace {

// Closes a file descriptor when it goes out of scope, unless it was handed on.
class TDescriptor
{
public:
    explicit TDescriptor(int fd) : FFd(fd) {}
    ~TDescriptor()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return FFd; }
    int Release() { return std::exchange(FFd, -1); }

private:
    int FFd;
};

} // namespace

TFileOpen OpenRegularFile(const QString& path, QIODevice::OpenMode flags)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer that never comes. The type is
    // then read from the descriptor itself, not from the path, which may name another file by now.
    TDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return OpenFailure(SystemErrorText(errno));
    }
    struct stat info
    {};
    if (::fstat(fd.Get(), &info) != 0)
        return OpenFailure(SystemErrorText(errno));
    if (!S_ISREG(info.st_mode)) {
        TFileOpen result;
        result.Status = TFileOpen::TStatus::NotRegular;
        return result;
    }
    // A regular file is read the ordinary way from here on.
    const int status = ::fcntl(fd.Get(), F_GETFL);
    if (status < 0 || ::fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK) != 0)
        return OpenFailure(SystemErrorText(errno));
    auto file = std::make_unique<QFile>(path);
    if (!file->open(fd.Get(), QIODevice::ReadOnly | flags, QFileDevice::AutoCloseHandle))
        return OpenFailure(file->errorString());
    fd.Release(); // the file closes it now
    TFileOpen result;
    result.Status = TFileOpen::TStatus::Opened;
    result.File = std::move(file);
    return result;
}

#else

TFileOpen OpenRegularFile(const QString& path, QIODevice::OpenMode flags)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isFile()) {
        TFileOpen result;
        result.Status = TFileOpen::TStatus::NotRegular;
        return result;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | flags))
        return OpenFailure(file->errorString());
    TFileOpen result;
    result.Status = TFileOpen::TStatus::Opened;
    result.File = std::move(file);
    return result;
}

#endif

TFileRead ReadRegularFile(const QString& path, qint64 maxBytes)
{
    TFileOpen opened = OpenRegularFile(path);
    TFileRead result;
    switch (opened.Status) {
    case TFileOpen::TStatus::Absent:
        return result;
    case TFileOpen::TStatus::NotRegular:
        result.Status = TFileRead::TStatus::NotRegular;
        return result;
    case TFileOpen::TStatus::Failed:
        result.Status = TFileRead::TStatus::Failed;
        result.Reason = opened.Reason;
        return result;
    case TFileOpen::TStatus::Opened:
        break;
    }
    // One byte more than asked tells whether the file goes on.
    QFile& file = *opened.File;
    QByteArray bytes = file.read(qMax<qint64>(0, maxBytes) + 1);
    if (file.error() != QFileDevice::NoError) {
        result.Status = TFileRead::TStatus::Failed;
        result.Reason = file.errorString();
        return result;
    }
    result.Status = TFileRead::TStatus::Read;
    result.Truncated = bytes.size() > maxBytes;
    if (result.Truncated)
        bytes.truncate(qsizetype(qMax<qint64>(0, maxBytes)));
    result.Bytes = bytes;
    return result;
}
