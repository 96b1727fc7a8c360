#include "uRegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <system_error>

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

#ifdef Q_OS_UNIX

namespace {

// Closes a file descriptor when it goes out of scope.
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

private:
    int FFd;
};

TFileRead Failure(int error)
{
    TFileRead result;
    result.Status = TFileRead::TStatus::Failed;
    result.Reason = SystemErrorText(error);
    return result;
}

} // namespace

TFileRead ReadRegularFile(const QString& path, qint64 maxBytes)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer that never comes.
    const TDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return Failure(errno);
    }
    struct stat info
    {};
    if (::fstat(fd.Get(), &info) != 0)
        return Failure(errno);
    TFileRead result;
    if (!S_ISREG(info.st_mode)) {
        result.Status = TFileRead::TStatus::NotRegular;
        return result;
    }
    // One byte more than asked tells whether the file goes on.
    QByteArray bytes(qsizetype(qMax<qint64>(0, maxBytes) + 1), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Failure(errno);
        }
        if (n == 0)
            break;
        filled += n;
    }
    bytes.truncate(filled);
    result.Status = TFileRead::TStatus::Read;
    result.Truncated = bytes.size() > maxBytes;
    if (result.Truncated)
        bytes.truncate(qsizetype(maxBytes));
    result.Bytes = bytes;
    return result;
}

#else

TFileRead ReadRegularFile(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    TFileRead result;
    if (!info.exists())
        return result;
    if (!info.isFile()) {
        result.Status = TFileRead::TStatus::NotRegular;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Status = TFileRead::TStatus::Failed;
        result.Reason = file.errorString();
        return result;
    }
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.Status = TFileRead::TStatus::Failed;
        result.Reason = file.errorString();
        return result;
    }
    result.Status = TFileRead::TStatus::Read;
    result.Truncated = bytes.size() > maxBytes;
    if (result.Truncated)
        bytes.truncate(qsizetype(maxBytes));
    result.Bytes = bytes;
    return result;
}

#endif
