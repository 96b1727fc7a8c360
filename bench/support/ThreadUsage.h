#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <map>
#include <optional>

// What the benchmarks read of a thread in /proc: its CPU time so far, to the nanosecond
// (schedstat), and its voluntary context switches, each of which ends in a wake-up.
struct TThreadUsage
{
    QByteArray Name;
    double CpuSeconds = 0;
    qint64 Wakes = 0;
};

// One thread, from its folder /proc/PID/task/TID/; nothing when it has gone.
inline std::optional<TThreadUsage> ThreadUsageIn(const QString& taskFolder)
{
    QFile schedstat(taskFolder + QStringLiteral("schedstat"));
    QFile status(taskFolder + QStringLiteral("status"));
    QFile comm(taskFolder + QStringLiteral("comm"));
    if (!schedstat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly) ||
        !comm.open(QIODevice::ReadOnly))
        return std::nullopt;
    TThreadUsage usage;
    usage.Name = comm.readAll().trimmed();
    usage.CpuSeconds = schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            usage.Wakes = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return usage;
}

// One thread of this process.
inline std::optional<TThreadUsage> OwnThreadUsage(qint64 tid)
{
    return ThreadUsageIn(QStringLiteral("/proc/self/task/%1/").arg(tid));
}

// Every thread of a process by its id: `process` is its id, or "self" for this one.
inline std::map<qint64, TThreadUsage> ThreadUsages(const QString& process = QStringLiteral("self"))
{
    const QString tasks = QStringLiteral("/proc/%1/task/").arg(process);
    std::map<qint64, TThreadUsage> usages;
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (const std::optional<TThreadUsage> usage = ThreadUsageIn(tasks + tid + u'/'))
            usages[tid.toLongLong()] = *usage;
    }
    return usages;
}
