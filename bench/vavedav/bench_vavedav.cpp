// bench_vavedav [SECONDS [PROGRAM]]: starts vavedav (on $DISPLAY, or offscreen without one), lets
// it run SECONDS (30 by default) after a start-up of 2 s, and prints the CPU time it used per
// minute of running and its largest resident memory.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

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
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
    const std::optional<double> end = CpuSeconds(pid);
    const std::optional<qint64> peakKb = StatusKb(pid, "VmHWM");
    const std::optional<qint64> residentKb = StatusKb(pid, "VmRSS");
    if (!startUp || !end || !peakKb || !residentKb) {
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
    std::printf(
        "running %.1f s: %.3f s CPU, %.3f s CPU per minute of running (%.2f %% of a core)\n",
        seconds, *end - *startUp, (*end - *startUp) * 60.0 / seconds,
        (*end - *startUp) * 100.0 / seconds);
    std::printf("memory: %.1f MB resident at the end, %.1f MB at most (VmHWM), max RSS %.1f MB\n",
                double(*residentKb) / 1024.0, double(*peakKb) / 1024.0,
                double(children.ru_maxrss) / 1024.0);
    return 0;
}
