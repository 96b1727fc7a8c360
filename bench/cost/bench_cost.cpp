// bench_cost --start [STARTS [VARDULE]]: only the time to the first window, of STARTS starts (10
// by default) of each program, alternated with its floor's.
//
// bench_cost [SECONDS [ROUNDS [VARDULE]]]: runs the floor clocks (bench_floor_clock) side by side
// with the programs they stand for, one after the other, in rounds that alternate their order: the
// 1 s floor with Vardule running (the strip at 1024 and its run bar, as the teacher has them), the
// tenths' floor with vavedav's clock running. Each is measured SECONDS (30 by default) after a
// settling of a few seconds, ROUNDS times (3 by default), and the benchmark prints each one's
// CPU as a share of a core and as a ratio to its floor of the same round, its wake-ups per
// second thread by thread, its largest resident memory and the time from its start to its first
// window (when the window manager lists it). Needs an X server with a window manager that keeps
// _NET_CLIENT_LIST (`. scripts/services.sh; start_xvfb; start_pulseaudio`). Pin it, and so the
// programs it starts, to cores of their own: `taskset -c 12,13 bench_cost`. VARDULE names another
// Vardule program to measure, an earlier build say.
#include "ThreadUsage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Time for a program to finish its start before its running is measured.
constexpr int SettleMs = 4000;
constexpr int FirstWindowTimeoutMs = 20000;

// The programs, in the order of a round; each measured against the floor of its pair.
enum class TProgram
{
    Floor1s,
    Vardule,
    Floor10Hz,
    Vavedav,
};
constexpr std::array Pairs{std::pair{TProgram::Floor1s, TProgram::Vardule},
                           std::pair{TProgram::Floor10Hz, TProgram::Vavedav}};

const char* NameOf(TProgram program)
{
    switch (program) {
    case TProgram::Floor1s:
        return "floor-1s";
    case TProgram::Vardule:
        return "Vardule";
    case TProgram::Floor10Hz:
        return "floor-10Hz";
    case TProgram::Vavedav:
        break;
    }
    return "vavedav";
}

qint64 PeakKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// What one program gave in one round.
struct TMeasure
{
    double Cpu = 0;                                          // % of a core
    double Wakes = 0;                                        // per second, whole process
    double PeakMb = 0;                                       // VmHWM
    double FirstWindow = 0;                                  // s from the start, < 0 when none came
    std::map<QByteArray, std::pair<double, double>> Threads; // name: % of a core, wake-ups/s
};

// The X server as the window manager describes it: the windows it manages and their programs.
class TWindowList
{
public:
    TWindowList()
    {
        FConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(FConnection))
            return;
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        FClientList = Atom("_NET_CLIENT_LIST");
        FPid = Atom("_NET_WM_PID");
        const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(FConnection, FRoot, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(FConnection);
    }
    ~TWindowList() { xcb_disconnect(FConnection); }
    TWindowList(const TWindowList&) = delete;
    TWindowList& operator=(const TWindowList&) = delete;

    bool Valid() const { return !xcb_connection_has_error(FConnection) && FClientList != 0; }

    // Waits until a window of process `pid` is listed; its time on `clock`, or nullopt.
    std::optional<qint64> WaitForWindowOf(qint64 pid, const QElapsedTimer& clock)
    {
        while (clock.elapsed() < FirstWindowTimeoutMs) {
            // Looked at on every change of the list, and now and then in case one was missed.
            if (Listed(pid))
                return clock.elapsed();
            pollfd fd{xcb_get_file_descriptor(FConnection), POLLIN, 0};
            ::poll(&fd, 1, 20);
            while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection))
                std::free(event);
        }
        return std::nullopt;
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            FConnection, xcb_intern_atom(FConnection, 0, quint16(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : 0;
        std::free(reply);
        return atom;
    }

    std::vector<xcb_window_t> Windows(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            FConnection, xcb_get_property(FConnection, 0, window, property, type, 0, 4096),
            nullptr);
        std::vector<xcb_window_t> values;
        if (reply != nullptr && reply->format == 32) {
            const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    bool Listed(qint64 pid)
    {
        for (const xcb_window_t window : Windows(FRoot, FClientList, XCB_ATOM_WINDOW)) {
            const std::vector<quint32> owner = Windows(window, FPid, XCB_ATOM_CARDINAL);
            if (!owner.empty() && qint64(owner.front()) == pid)
                return true;
        }
        return false;
    }

    xcb_connection_t* FConnection = nullptr;
    xcb_window_t FRoot = 0;
    xcb_atom_t FClientList = 0;
    xcb_atom_t FPid = 0;
};

QString VarduleBinary = QStringLiteral(VARDULE_BINARY);

// Starts the program, waits for its first window, then measures it `seconds` after the settling;
// with no seconds, ends it as soon as its window is there.
std::optional<TMeasure> Measure(TProgram program, double seconds, TWindowList& windows)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList arguments;
    QString binary;
    // Vardule gets settings and a runtime folder of its own: the strip at 1024, a run of
    // 24 h 59 min 59 s, started from the command line as a script would.
    QTemporaryDir home;
    switch (program) {
    case TProgram::Floor1s:
        binary = QStringLiteral(FLOOR_BINARY);
        break;
    case TProgram::Floor10Hz:
        binary = QStringLiteral(FLOOR_BINARY);
        arguments << QStringLiteral("--tenths");
        break;
    case TProgram::Vavedav:
        binary = QStringLiteral(VAVEDAV_BINARY);
        break;
    case TProgram::Vardule: {
        binary = VarduleBinary;
        arguments << QStringLiteral("--run");
        const QString config = home.filePath(QStringLiteral("config/Norvane/Vardule"));
        QDir().mkpath(config);
        QDir().mkpath(home.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile settings(config + QStringLiteral("/4.conf"));
        if (!settings.open(QIODevice::WriteOnly) ||
            settings.write("[General]\nTotalTime=89999\nUserScreenSize=2\n") < 0)
            return std::nullopt;
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           home.filePath(QStringLiteral("runtime")));
        break;
    }
    }
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(binary, arguments);
    if (!process.waitForStarted()) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(binary));
        return std::nullopt;
    }
    const qint64 pid = process.processId();
    TMeasure measure;
    const std::optional<qint64> shown = windows.WaitForWindowOf(pid, clock);
    measure.FirstWindow = shown ? double(*shown) / 1000.0 : -1;
    if (seconds <= 0) {
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
        return measure;
    }
    QThread::msleep(SettleMs);
    const std::map<qint64, TThreadUsage> before = ThreadUsages(QString::number(pid));
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
    const std::map<qint64, TThreadUsage> after = ThreadUsages(QString::number(pid));
    measure.PeakMb = double(PeakKb(pid)) / 1024.0;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    if (before.empty() || after.empty())
        return std::nullopt;
    for (const auto& [tid, end] : after) {
        const auto begin = before.find(tid);
        const double cpu = end.CpuSeconds - (begin != before.end() ? begin->second.CpuSeconds : 0);
        const qint64 wakes = end.Wakes - (begin != before.end() ? begin->second.Wakes : 0);
        measure.Cpu += cpu * 100.0 / seconds;
        measure.Wakes += double(wakes) / seconds;
        // The main thread is the program's user-interface thread; the others keep their names
        // (the engine's workers take the program's).
        auto& thread = measure.Threads[tid == pid ? QByteArray("user interface") : end.Name];
        thread.first += cpu * 100.0 / seconds;
        thread.second += double(wakes) / seconds;
    }
    return measure;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QByteArray Load()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QStringLiteral("--start")) {
        const int starts = arguments.size() > 2 ? arguments[2].toInt() : 10;
        if (starts <= 0 || arguments.size() > 4) {
            std::fprintf(stderr, "usage: bench_cost --start [STARTS [VARDULE]]\n");
            return 2;
        }
        if (arguments.size() > 3)
            VarduleBinary = arguments[3];
        TWindowList windows;
        if (!windows.Valid()) {
            std::fprintf(stderr,
                         "bench_cost: no X server with a window manager listing its windows\n");
            return 1;
        }
        std::printf("Vardule: %s; load at the start: %s\nfirst window, s (each start; median)\n",
                    qPrintable(VarduleBinary), Load().constData());
        std::map<TProgram, std::vector<double>> firsts;
        for (int start = 0; start < starts; ++start) {
            for (const auto& [floor, measured] : Pairs) {
                for (const TProgram program :
                     start % 2 == 0 ? std::array{floor, measured} : std::array{measured, floor}) {
                    const std::optional<TMeasure> m = Measure(program, 0, windows);
                    if (!m || m->FirstWindow < 0) {
                        std::fprintf(stderr, "bench_cost: %s showed no window\n", NameOf(program));
                        return 1;
                    }
                    firsts[program].push_back(m->FirstWindow);
                }
            }
        }
        for (const TProgram program :
             {TProgram::Vardule, TProgram::Floor1s, TProgram::Vavedav, TProgram::Floor10Hz}) {
            QStringList each;
            for (const double f : firsts[program])
                each << QString::number(f, 'f', 3);
            std::printf("%-11s %.3f  (%s)\n", NameOf(program), Median(firsts[program]),
                        qPrintable(each.join(u' ')));
        }
        return 0;
    }
    const double seconds = arguments.size() > 1 ? arguments[1].toDouble() : 30.0;
    const int rounds = arguments.size() > 2 ? arguments[2].toInt() : 3;
    if (seconds <= 0 || rounds <= 0 || arguments.size() > 4) {
        std::fprintf(stderr, "usage: bench_cost [SECONDS [ROUNDS [VARDULE]]]\n");
        return 2;
    }
    if (arguments.size() > 3)
        VarduleBinary = arguments[3];
    TWindowList windows;
    if (!windows.Valid()) {
        std::fprintf(stderr, "bench_cost: no X server with a window manager listing its windows\n");
        return 1;
    }
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    QStringList pinned;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &cpus))
            pinned << QString::number(cpu);
    std::printf("Vardule: %s\ncores: %s; %.0f s a program, %d rounds; load at the start: %s\n",
                qPrintable(VarduleBinary), qPrintable(pinned.join(u',')), seconds, rounds,
                Load().constData());

    std::map<TProgram, std::vector<TMeasure>> all;
    std::map<TProgram, std::vector<double>> ratios;
    for (int round = 0; round < rounds; ++round) {
        for (const auto& [floor, measured] : Pairs) {
            // Floor first in even rounds, the program first in odd ones.
            std::optional<TMeasure> floorMeasure;
            std::optional<TMeasure> programMeasure;
            for (int turn = 0; turn < 2; ++turn) {
                const bool floorTurn = (turn == 0) == (round % 2 == 0);
                const TProgram program = floorTurn ? floor : measured;
                std::optional<TMeasure> result = Measure(program, seconds, windows);
                if (!result) {
                    std::fprintf(stderr, "bench_cost: %s could not be measured\n", NameOf(program));
                    return 1;
                }
                (floorTurn ? floorMeasure : programMeasure) = result;
            }
            const double ratio = programMeasure->Cpu / floorMeasure->Cpu;
            ratios[measured].push_back(ratio);
            all[floor].push_back(*floorMeasure);
            all[measured].push_back(*programMeasure);
            std::printf("round %d: %-10s %.3f %%, %-10s %.3f %%: %.2fx its floor; load %s\n",
                        round + 1, NameOf(measured), programMeasure->Cpu, NameOf(floor),
                        floorMeasure->Cpu, ratio, Load().constData());
            std::fflush(stdout);
        }
    }

    std::printf("\n%-11s %-26s %-9s %-12s %-10s %-12s\n", "program", "% of a core (each round)",
                "ratio", "wake-ups/s", "peak MB", "first window");
    for (const auto& [floor, measured] : Pairs) {
        for (const TProgram program : {measured, floor}) {
            std::vector<double> cpu, wakes, peak, first;
            QStringList each;
            for (const TMeasure& m : all[program]) {
                cpu.push_back(m.Cpu);
                wakes.push_back(m.Wakes);
                peak.push_back(m.PeakMb);
                first.push_back(m.FirstWindow);
                each << QString::number(m.Cpu, 'f', 3);
            }
            const QString ratio =
                program == measured ? QStringLiteral("%1x").arg(Median(ratios[measured]), 0, 'f', 2)
                                    : QStringLiteral("1");
            std::printf("%-11s %-26s %-9s %-12.1f %-10.1f %.3f s\n", NameOf(program),
                        qPrintable(each.join(u' ')), qPrintable(ratio), Median(wakes), Median(peak),
                        Median(first));
        }
    }
    std::printf("(medians of the rounds; ratios to the floor of the same round: ");
    for (const auto& [floor, measured] : Pairs) {
        QStringList each;
        for (const double r : ratios[measured])
            each << QString::number(r, 'f', 2);
        std::printf("%s %s; ", NameOf(measured), qPrintable(each.join(u' ')));
    }
    std::printf(")\n");

    for (const TProgram program : {TProgram::Vardule, TProgram::Vavedav, TProgram::Floor1s}) {
        std::printf("\n%s, thread by thread (medians): %% of a core, wake-ups/s\n",
                    NameOf(program));
        std::map<QByteArray, std::pair<std::vector<double>, std::vector<double>>> threads;
        for (const TMeasure& m : all[program])
            for (const auto& [name, usage] : m.Threads) {
                threads[name].first.push_back(usage.first);
                threads[name].second.push_back(usage.second);
            }
        for (const auto& [name, usage] : threads)
            std::printf("  %-24s %7.3f %7.2f\n", name.constData(), Median(usage.first),
                        Median(usage.second));
    }
    return 0;
}
