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
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The clock as it was before its label kept the pictures of its characters (d4b526b: each tenth
// filled the outlines of ten 84-pixel glyphs), measured by this benchmark on the development
// machine (Xvfb 1280 x 1024 with openbox, 2 cores shared with other builds), median of three.
constexpr double CpuBefore = 1.21;   // % of a core
constexpr double WakesBefore = 30.6; // per second

// The CPU time and the wake-ups of every thread of a running process so far: the time on a CPU
// to the nanosecond (schedstat), and the voluntary context switches, each of which ends in a
// wake-up. The threads that have ended are no longer counted.
struct TThreadUsage
{
    double CpuSeconds = 0;
    qint64 Wakes = 0;
};

// The usage of the whole process and of its threads in three groups: the user-interface thread,
// Qt's X event reader and the others.
struct TProcessUsage
{
    TThreadUsage Whole;
    std::array<TThreadUsage, 3> Groups;
};
constexpr std::array<const char*, 3> GroupLabels{"  user-interface thread", "  X event reader",
                                                 "  other threads"};

std::optional<TProcessUsage> ThreadUsage(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    TProcessUsage usage;
    bool any = false;
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks + u'/' + tid + QStringLiteral("/schedstat"));
        QFile status(tasks + u'/' + tid + QStringLiteral("/status"));
        QFile comm(tasks + u'/' + tid + QStringLiteral("/comm"));
        if (!schedstat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly) ||
            !comm.open(QIODevice::ReadOnly))
            continue;
        TThreadUsage thread;
        thread.CpuSeconds = schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                thread.Wakes = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        const size_t group = tid.toLongLong() == pid                        ? 0
                             : comm.readAll().trimmed() == "QXcbEventQueue" ? 1
                                                                            : 2;
        for (TThreadUsage* sum : {&usage.Whole, &usage.Groups[group]}) {
            sum->CpuSeconds += thread.CpuSeconds;
            sum->Wakes += thread.Wakes;
        }
        any = true;
    }
    if (!any)
        return std::nullopt;
    return usage;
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
    const std::optional<TProcessUsage> before = ThreadUsage(pid);
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
    const std::optional<TProcessUsage> after = ThreadUsage(pid);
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
    const double cpu = after->Whole.CpuSeconds - before->Whole.CpuSeconds;
    const double share = cpu * 100.0 / seconds;
    const double wakes = double(after->Whole.Wakes - before->Whole.Wakes) / seconds;
    std::printf("running %.1f s: %.3f s CPU (%.3f s by the process's tick count), %.3f s CPU per "
                "minute of running\n",
                seconds, cpu, *end - *startUp, cpu * 60.0 / seconds);
    std::printf("%-28s %12s %16s\n", "", "% of a core", "wake-ups per s");
    std::printf("%-28s %12.2f %16.1f\n", "now", share, wakes);
    for (size_t g = 0; g < GroupLabels.size(); ++g)
        std::printf("%-28s %12.2f %16.1f\n", GroupLabels[g],
                    (after->Groups[g].CpuSeconds - before->Groups[g].CpuSeconds) * 100.0 / seconds,
                    double(after->Groups[g].Wakes - before->Groups[g].Wakes) / seconds);
    std::printf("%-28s %12.2f %16.1f\n", "before (d4b526b, reference)", CpuBefore, WakesBefore);
    std::printf("memory: %.1f MB resident at the end, %.1f MB at most (VmHWM), max RSS %.1f MB\n",
                double(*residentKb) / 1024.0, double(*peakKb) / 1024.0,
                double(children.ru_maxrss) / 1024.0);
    return 0;
}
