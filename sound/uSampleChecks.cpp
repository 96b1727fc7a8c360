#include "uSampleChecks.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// The beep, the final sound and the warning's, and a few tried in the options window.
constexpr std::size_t MaxKept = 16;
// How often a caller waiting for another's look passes its progress on.
constexpr unsigned long WaitStepMs = 100;
// A file changed this recently may change again within the same tick of the file system's
// clock without its times showing it, or be still being written: what its samples are is not
// kept, and the next cue looks again.
constexpr qint64 SettleNs = 100'000'000;

bool Settled(const TFileStamp& stamp)
{
    // The time of the last change of any kind is the system's own clock's, even for a file
    // whose time of last write was set into the future.
    const qint64 changed = stamp.ChangedNs != 0 ? stamp.ChangedNs : stamp.ModifiedNs;
    return QDateTime::currentMSecsSinceEpoch() * 1'000'000 - changed >= SettleNs;
}

} // namespace

std::optional<TFileStamp> StampOf(const QFile& file)
{
    TFileStamp stamp;
#ifdef Q_OS_UNIX
    struct stat info
    {};
    if (file.handle() < 0 || ::fstat(file.handle(), &info) != 0)
        return std::nullopt;
    stamp.Device = quint64(info.st_dev);
    stamp.Inode = quint64(info.st_ino);
    stamp.Size = qint64(info.st_size);
    stamp.ModifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    stamp.ChangedNs = qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
#else
    const QFileInfo info(file.fileName());
    if (!info.exists())
        return std::nullopt;
    stamp.Path = info.absoluteFilePath();
    stamp.Size = info.size();
    stamp.ModifiedNs = info.lastModified().toMSecsSinceEpoch() * 1'000'000;
    stamp.ChangedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1'000'000;
#endif
    return stamp;
}

TSampleChecks& TSampleChecks::Shared()
{
    static TSampleChecks checks;
    return checks;
}

TSampleChecks::TEntry* TSampleChecks::Find(const TFileStamp& stamp)
{
    const auto found = std::find_if(FEntries.begin(), FEntries.end(),
                                    [&](const TEntry& entry) { return entry.Stamp == stamp; });
    return found == FEntries.end() ? nullptr : &*found;
}

std::optional<bool> TSampleChecks::Check(const TFileStamp& stamp,
                                         const std::function<std::optional<bool>()>& scan,
                                         const TCheckProgress& progress)
{
    if (!Settled(stamp))
        return scan();
    {
        QMutexLocker lock(&FMutex);
        for (;;) {
            TEntry* entry = Find(stamp);
            if (entry == nullptr)
                break;
            entry->Used = ++FClock;
            if (!entry->Scanning)
                return entry->Numbers;
            // Another thread reads the file now: its answer is this one too.
            if (progress && !progress(entry->Done, entry->Total))
                return std::nullopt;
            FChanged.wait(&FMutex, WaitStepMs);
        }
        if (FEntries.size() >= MaxKept) {
            // The oldest answer is forgotten; a look under way is not.
            const auto oldest = std::min_element(
                FEntries.begin(), FEntries.end(), [](const TEntry& a, const TEntry& b) {
                    return a.Scanning != b.Scanning ? b.Scanning : a.Used < b.Used;
                });
            if (!oldest->Scanning)
                FEntries.erase(oldest);
        }
        FEntries.push_back(TEntry{stamp, true, false, 0, stamp.Size, ++FClock});
    }

    const std::optional<bool> numbers = scan();

    QMutexLocker lock(&FMutex);
    TEntry* entry = Find(stamp);
    if (entry != nullptr) {
        if (numbers) {
            entry->Scanning = false;
            entry->Numbers = *numbers;
        } else {
            // Stopped: a caller waiting for it makes its own look.
            FEntries.erase(FEntries.begin() + (entry - FEntries.data()));
        }
    }
    FChanged.wakeAll();
    return numbers;
}

void TSampleChecks::Progress(const TFileStamp& stamp, qint64 done, qint64 total)
{
    QMutexLocker lock(&FMutex);
    if (TEntry* entry = Find(stamp)) {
        entry->Done = done;
        entry->Total = total;
    }
}
