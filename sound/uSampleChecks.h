#pragma once

#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

class QFile;

// What a long look at a file's samples has done so far: `done` bytes out of `total`. Returns
// false to stop the look.
using TCheckProgress = std::function<bool(qint64 done, qint64 total)>;

// A file's content as the file system tells it apart: the file itself (its device and inode, or
// its path where the system has no inodes), its size and the times of its last write and of its
// last change of any kind. A file saved over, replaced, grown or cut gets another stamp.
struct TFileStamp
{
    quint64 Device = 0;
    quint64 Inode = 0;
    QString Path; // only where there are no inodes
    qint64 Size = -1;
    qint64 ModifiedNs = 0;
    qint64 ChangedNs = 0;

    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};

// The stamp of an open file; none when the system cannot tell.
std::optional<TFileStamp> StampOf(const QFile& file);

// Remembers, for the last few files whose samples were looked at, whether they are all numbers,
// for as long as the file keeps its stamp: a beep file is read through once, not at every beep
// (one changed in the last tenth of a second is read again: its stamp may not show a change yet).
// Shared by every thread: the sound thread's cues and the options window's checks, made on a
// thread of their own. One look at a file is made at a time; another caller that needs the same
// answer meanwhile waits for it rather than reading the file again, and hears the look's
// progress as it waits.
class TSampleChecks
{
public:
    // The one every check goes through.
    static TSampleChecks& Shared();

    // The answer for the file with this stamp: the one kept, or the one the look under way for
    // it gives, or the one `scan` gives, which is then kept. Null when `scan` was stopped before
    // its end, or when `progress` asked this caller to stop waiting.
    std::optional<bool> Check(const TFileStamp& stamp,
                              const std::function<std::optional<bool>()>& scan,
                              const TCheckProgress& progress = {});
    // Records how far the look for `stamp` has gone, for the callers waiting on it.
    void Progress(const TFileStamp& stamp, qint64 done, qint64 total);

private:
    struct TEntry
    {
        TFileStamp Stamp;
        bool Scanning = true;
        bool Numbers = false;
        qint64 Done = 0;
        qint64 Total = 0;
        quint64 Used = 0; // when it was last asked for, to forget the oldest first
    };

    TEntry* Find(const TFileStamp& stamp);

    QMutex FMutex;
    QWaitCondition FChanged;
    std::vector<TEntry> FEntries;
    quint64 FClock = 0;
};
