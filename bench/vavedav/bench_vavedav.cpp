// bench_vavedav [SECONDS [PROGRAM]]: starts vavedav (on $DISPLAY, or offscreen without one), lets
// it run SECONDS (30 by default, so a top every 20 s is in) after a start-up of 2 s, and prints
// the CPU time it used as a share of a core, its wake-ups per second and its largest resident
// memory, with the figures of the clock before its label drew from kept pictures beside them; the
// CPU and wake-ups are also given for the user-interface thread, the X event reader and the rest.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The clock as it was before its label kept the pictures of its characters (d4b526b: each tenth
// filled the outlines of ten 84-pixel glyphs), measured by this benchmark on the development
// machine (Xvfb 1280 x 1024 with openbox, 2 cores shared with other builds), median of three.
constexpr double CpuBefore = 1.21;   // % of a core
constexpr double WakesBefore = 30.6; // per second

// The CPU time and the wake-ups of one thread of a running process so far: the time on a CPU to
// the nanosecond (schedstat), and the voluntary context switches, each of which ends in a
// wake-up.
struct TThreadUsage
{
    double CpuSeconds = 0;
    qint64 Wakes = 0;
    size_t Group = 0; // in GroupLabels
};
constexpr std::array<const char*, 3> GroupLabels{"  user-interface thread", "  X event reader",
                                                 "  other threads"};

// The usage of the whole process over a span, and of its threads in the three groups.
struct TProcessUsage
{
    TThreadUsage Whole;
    std::array<TThreadUsage, GroupLabels.size()> Groups;
};

// Every thread of a running process by its id; nothing once the process has gone.
std::optional<std::map<qint64, TThreadUsage>> ThreadUsages(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    std::map<qint64, TThreadUsage> usages;
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks + u'/' + tid + QStringLiteral("/schedstat"));
        QFile status(tasks + u'/' + tid + QStringLiteral("/status"));
        QFile comm(tasks + u'/' + tid + QStringLiteral("/comm"));
        if (!schedstat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly) ||
            !comm.open(QIODevice::ReadOnly))
            continue;
        TThreadUsage& usage = usages[tid.toLongLong()];
        usage.CpuSeconds = schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                usage.Wakes = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        usage.Group = tid.toLongLong() == pid                        ? 0
                      : comm.readAll().trimmed() == "QXcbEventQueue" ? 1
                                                                     : 2;
    }
    if (usages.empty())
        return std::nullopt;
    return usages;
}

// What the threads used between two readings; a thread that ended meanwhile is left out, one
// that started is counted from its start.
TProcessUsage Used(const std::map<qint64, TThreadUsage>& first,
                   const std::map<qint64, TThreadUsage>& last)
{
    TProcessUsage used;
    for (const auto& [tid, end] : last) {
        const auto begin = first.find(tid);
        const double cpu = end.CpuSeconds - (begin != first.end() ? begin->second.CpuSeconds : 0);
        const qint64 wakes = end.Wakes - (begin != first.end() ? begin->second.Wakes : 0);
        for (TThreadUsage* sum : {&used.Whole, &used.Groups[end.Group]}) {
            sum->CpuSeconds += cpu;
            sum->Wakes += wakes;
        }
    }
    return used;
}

// User plus system CPU time of a running process, in seconds.
std::optional<double> CpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks; // utime, stime
}

// A "Vm…" figure of /proc/PID/status, in kB.
std::optional<qint64> StatusKb(qint64 pid, const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(QByteArray(name + ':')))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const double seconds = arguments.size() > 1 ? arguments[1].toDouble() : 30.0;
    const QString program = arguments.size() > 2 ? arguments[2] : QStringLiteral(VAVEDAV_BINARY);
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: bench_vavedav [SECONDS [PROGRAM]]\n");
        return 2;
    }

    QProcess vavedav;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    vavedav.setProcessEnvironment(environment);
    vavedav.start(program, {});
    if (!vavedav.waitForStarted()) {
        std::fprintf(stderr, "cannot start %s: %s\n", qPrintable(program),
                     qPrintable(vavedav.errorString()));
        return 1;
    }
    const qint64 pid = vavedav.processId();

    QThread::msleep(2000);
    const std::optional<double> startUp = CpuSeconds(pid);
    const std::optional<std::map<qint64, TThreadUsage>> before = ThreadUsages(pid);
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
    const std::optional<std::map<qint64, TThreadUsage>> after = ThreadUsages(pid);
    const std::optional<double> end = CpuSeconds(pid);
    const std::optional<qint64> peakKb = StatusKb(pid, "VmHWM");
    const std::optional<qint64> residentKb = StatusKb(pid, "VmRSS");
    if (!startUp || !before || !after || !end || !peakKb || !residentKb) {
        std::fprintf(stderr, "vavedav ended before the measure was over\n");
        return 1;
    }

    vavedav.terminate();
    if (!vavedav.waitForFinished(10000)) {
        vavedav.kill();
        vavedav.waitForFinished();
    }
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);

    std::printf("vavedav: %s, %s display\n", qPrintable(program),
                environment.contains(QStringLiteral("QT_QPA_PLATFORM")) ? "offscreen" : "X11");
    std::printf("start-up (first 2 s): %.3f s CPU\n", *startUp);
    const TProcessUsage used = Used(*before, *after);
    const double cpu = used.Whole.CpuSeconds;
    const double share = cpu * 100.0 / seconds;
    const double wakes = double(used.Whole.Wakes) / seconds;
    std::printf("running %.1f s: %.3f s CPU (%.3f s by the process's tick count), %.3f s CPU per "
                "minute of running\n",
                seconds, cpu, *end - *startUp, cpu * 60.0 / seconds);
    std::printf("%-28s %12s %16s\n", "", "% of a core", "wake-ups per s");
    std::printf("%-28s %12.2f %16.1f\n", "now", share, wakes);
    for (size_t g = 0; g < GroupLabels.size(); ++g)
        std::printf("%-28s %12.2f %16.1f\n", GroupLabels[g],
                    used.Groups[g].CpuSeconds * 100.0 / seconds,
                    double(used.Groups[g].Wakes) / seconds);
    std::printf("%-28s %12.2f %16.1f\n", "before (d4b526b, reference)", CpuBefore, WakesBefore);
    std::printf("memory: %.1f MB resident at the end, %.1f MB at most (VmHWM), max RSS %.1f MB\n",
                double(*residentKb) / 1024.0, double(*peakKb) / 1024.0,
                double(children.ru_maxrss) / 1024.0);
    return 0;
}
