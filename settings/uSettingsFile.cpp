/*
 * Reads the settings file into a document and puts a new text in its place. On Unix a save writes
 * a temporary copy beside the target, forces it to disk, then renames it over the old file, so a
 * stop at any point leaves one complete text. SettingsWriteProblem tries out the creation of such
 * a copy without saving, and TidySettingsFolder recognises abandoned copies by the same prefix.
 * Elsewhere QSaveFile does the replacing.
 */
#include "uSettingsFile.h"

#include "uRegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

using namespace Qt::StringLiterals;

namespace {

// The temporary copies a save writes next to the file: ".<name>.XXXXXX".
QString TemporaryPrefix(const QString& fileName)
{
    // For 4.conf this gives ".4.conf."; the leading dot keeps the copy out of ordinary listings on
    // Unix.
    return u'.' + fileName + u'.';
}

} // namespace

bool ReadSettingsFile(const QString& path, TIniDocument& document)
{
    const TFileRead file = ReadRegularFile(path, SettingsFileMaxBytes);
    switch (file.Status) {
    case TFileRead::TStatus::Absent:
        return false;
    case TFileRead::TStatus::NotRegular:
        ThrowUnreadable(path, u"ce n'est pas un fichier ordinaire"_s);
    case TFileRead::TStatus::Failed:
        ThrowUnreadable(path, file.Reason);
    case TFileRead::TStatus::Read:
        break;
    }
    // Checked before parsing, since a text cut at the limit could still parse and silently lose
    // its last settings.
    if (file.Truncated)
        ThrowUnreadable(path, u"il est bien trop gros pour être un fichier de réglages"_s);
    try {
        document = TIniDocument::Parse(file.Bytes);
    } catch (const EIniFormat& error) {
        switch (error.Kind()) {
        case EIniFormat::TKind::NotText:
            ThrowUnreadable(path, u"ce n'est pas un texte UTF-8"_s);
        case EIniFormat::TKind::BadLine:
            ThrowUnreadable(path, u"la ligne %1 n'est pas un réglage"_s.arg(error.Line()));
        case EIniFormat::TKind::WrongValue:
            ThrowWrongValue(path, error.Key());
        }
    }
    return true;
}

#ifdef Q_OS_UNIX

namespace {

[[noreturn]] void UnwritableErrno(const QString& path, int error)
{
    ThrowUnwritable(path, SystemErrorText(error));
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    // One write may take only part of the bytes, so the loop goes on from what was accepted; an
    // interrupted call is repeated.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

void ReplaceSettingsFile(const QString& path, const QByteArray& bytes)
{
    // Renaming onto a link would replace the link itself, so the work is done on its target;
    // errors still name the caller's path.
    QString target = path;
    if (const QFileInfo link(path); link.isSymLink())
        target = link.symLinkTarget();
    const QFileInfo info(target);
    const QByteArray targetName = QFile::encodeName(target);

    struct stat old
    {};
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    // A file the teacher made read-only stays as it is, as with any editor.
    if (exists && S_ISREG(old.st_mode) && ::access(targetName.constData(), W_OK) != 0)
        UnwritableErrno(path, errno);

    // The copy must be in the target's own folder, because a rename cannot cross file systems.
    QByteArray temporary =
        QFile::encodeName(info.absolutePath() + u'/' + TemporaryPrefix(info.fileName())) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        UnwritableErrno(path, errno);
    // The error number comes in as an argument because close and unlink may overwrite errno before
    // it is reported.
    auto fail = [&](int error, bool open) {
        if (open)
            ::close(fd);
        ::unlink(temporary.constData());
        UnwritableErrno(path, error);
    };
    // mkostemp gives access to the owner alone, so the old file's permission bits are carried over
    // to the copy.
    if (exists && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    // The data must be on disk before the rename, or a power cut could leave the final name on an
    // incomplete file.
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0)
        fail(errno, true);
    if (::close(fd) != 0)
        fail(errno, false);
    if (::rename(temporary.constData(), targetName.constData()) != 0)
        fail(errno, false);
    // The rename itself reaches the disk with the folder.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new text is already in place here, so a folder that cannot be opened does not fail the
    // save.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

QString SettingsWriteProblem(const QString& path)
{
    QString target = path;
    if (const QFileInfo link(path); link.isSymLink())
        target = link.symLinkTarget();
    const QFileInfo info(target);
    // The folder takes the temporary copy a save writes, under the name a save gives it.
    QByteArray probe =
        QFile::encodeName(info.absolutePath() + u'/' + TemporaryPrefix(info.fileName())) + "XXXXXX";
    // Creating a file really tests the folder, including a read-only mount that permission bits do
    // not show.
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return SystemErrorText(errno);
    ::close(fd);
    ::unlink(probe.constData());
    // The file itself, when the teacher made it read-only, is not replaced.
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old
    {};
    // When this holds, access was the last call made, so errno still carries its reason.
    if (::stat(targetName.constData(), &old) == 0 && S_ISREG(old.st_mode) &&
        ::access(targetName.constData(), W_OK) != 0)
        return SystemErrorText(errno);
    return QString();
}

#else

QString SettingsWriteProblem(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        return u"accès refusé"_s;
    return QString();
}

void ReplaceSettingsFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        ThrowUnwritable(path, file.errorString());
}

#endif

void TidySettingsFolder(const QString& path)
{
    const QFileInfo info(path);
    QDir folder = info.absoluteDir();
    // ".4.conf.a1B2c3" matches and ".4.conf.bak" does not; escaping keeps the dots of the name
    // literal.
    const QRegularExpression temporary(
        u'^' + QRegularExpression::escape(TemporaryPrefix(info.fileName())) + u"[A-Za-z0-9]{6}$"_s);
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (temporary.match(entry).hasMatch())
            folder.remove(entry);
    }
    // Older Vardules saved through QSettings, which locks "<file>.lock"; one left by a stopped
    // process is removed, one held by a running process stays.
    const QString lockPath = path + u".lock"_s;
    if (QFileInfo::exists(lockPath)) {
        // Nothing is waited for: tryLock succeeds only when the lock is free or stale, and unlock
        // then deletes the file.
        QLockFile lock(lockPath);
        if (lock.tryLock(0))
            lock.unlock();
    }
}
