// bench_display [TICKS]: feeds the display window TICKS seconds of a run (3600 by default), one
// second's batch of messages at a time as the engine posts them (progress, then the changed
// digits), at each width from 640 to 3840 pixels (the five fixed sizes and the full width of
// 1920, 2560 and 3840-pixel screens), and times the handling of each batch on the user-interface
// thread against a repaint of the whole window, side by side.
//
// bench_display --cpu [SECONDS [WIDTH HEIGHT]]: shows a full-width display for a WIDTH x HEIGHT
// screen (3840 x 2160 by default) driven by the real tick engine for SECONDS (60 by default)
// after 2 s of start-up, and prints the CPU time the whole process used, as a share of a core,
// and its wake-ups per second, thread by thread, beside the figures measured before (reference).
//
// bench_display --moves [MOVES]: at each width, moves the total of a count-down paused at 10
// minutes run by a minute, MOVES times (600 by default), as the engine posts a move (the new
// total, then the digits that change), and times each against a whole repaint.
//
// Both run on $DISPLAY (an X server as large as the widest display, e.g.
// `Xvfb :N -screen 0 3840x2160x24`), or on the offscreen platform without one.
#include "ThreadUsage.h"
#include "uChronoMessages.h"
#include "uMessageThread.h"
#include "uScreenSizes.h"
#include "uThreadContainer.h"
#include "uWatchChrono.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#ifdef BENCH_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

using namespace Qt::StringLiterals;

namespace {
using TClock = std::chrono::steady_clock;

struct TFigures
{
    double Median = 0;
    double Largest = 0;
};

TFigures Summarise(std::vector<double> micros)
{
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros.back()};
}

// Waits until the X server has handled every request sent so far (a round trip): then it has
// copied all that was drawn. Nothing to wait for offscreen. Handles no event.
void SyncWithServer()
{
#ifdef BENCH_HAVE_XCB
    if (QGuiApplication::platformName() != u"xcb"_s)
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection != nullptr)
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
#endif
}

// The time a piece of drawing takes until the window system has it on screen. The caller lets
// the window system go idle first, as it is between two seconds of a run.
template <typename F> double Time(F&& work)
{
    const auto start = TClock::now();
    work();
    SyncWithServer();
    return std::chrono::duration<double, std::micro>(TClock::now() - start).count();
}

// Posts the batch of tick k counting up, in the engine's order: progress, then for seconds,
// minutes and hours the units digit when the component changed and the tens digit when it
// differs from the one shown.
void PostBatch(QObject* display, quint32 k, std::array<quint8, 3>& parts,
               std::array<quint8, 3>& sentTens)
{
    PostChronoMessage(display, WM_CHRONO_PROGRESS, TProgress{quint32(k)});
    const std::array<quint8, 3> now{quint8(k / 3600), quint8(k / 60 % 60), quint8(k % 60)};
    for (int c = 2; c >= 0; --c) {
        if (now[size_t(c)] == parts[size_t(c)] && c != 2)
            continue;
        PostChronoMessage(display, WM_CHRONO_DIGIT,
                          TDigitShown{quint8(2 * c + 1), quint8(now[size_t(c)] % 10)});
        const quint8 tens = now[size_t(c)] / 10;
        if (tens != sentTens[size_t(c)]) {
            PostChronoMessage(display, WM_CHRONO_DIGIT, TDigitShown{quint8(2 * c), quint8(tens)});
            sentTens[size_t(c)] = tens;
        }
    }
    parts = now;
}

// Draws every pixel of the window again and shows it in one flush. The children are opaque, so
// a repaint of the window alone would leave them out: each is marked first.
void RepaintWhole(QWidget& window)
{
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->update();
    window.repaint();
}

void ShowAndSettle(QWidget& window)
{
    window.show();
    while (!window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
}

// The ticks of a run at one size: the handling of each second's batch and, as the baseline, a
// whole repaint of the window at each tick.
std::pair<TFigures, TFigures> RunTicks(const TScreenSize& size, quint32 ticks)
{
    TWatchChrono watch(nullptr, size, {TCountDirection::Up, ticks, 0, false});
    ShowAndSettle(watch);

    std::vector<double> batches;
    std::vector<double> repaints;
    batches.reserve(ticks);
    repaints.reserve(ticks);
    std::array<quint8, 3> parts{};
    std::array<quint8, 3> sentTens{};
    for (quint32 k = 1; k <= ticks; ++k) {
        QCoreApplication::processEvents();
        SyncWithServer();
        PostBatch(&watch, k, parts, sentTens);
        batches.push_back(Time([&] { QCoreApplication::sendPostedEvents(&watch); }));
        SyncWithServer();
        repaints.push_back(Time([&] { RepaintWhole(watch); }));
    }
    return {Summarise(std::move(batches)), Summarise(std::move(repaints))};
}

// User plus system CPU time of this process so far, in seconds.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Lets the event loop run for a while.
void RunFor(std::chrono::milliseconds span)
{
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

// The figures of this benchmark before the work on the running clocks' CPU (d4b526b), on the
// development machine (Xvfb with openbox, 2 cores shared with other builds), median of the runs,
// when the engine woke six times a second.
struct TReference
{
    int Width;
    double Share; // % of a core
    double Wakes; // per second
};
constexpr std::array<TReference, 2> References{{{1024, 0.160, 8.3}, {3840, 0.220, 8.0}}};

int MeasureCpu(double seconds, int screenWidth, int screenHeight)
{
    const TScreenSize size = FullWidthSize(screenWidth, screenHeight);
    const TRunSettings run{TCountDirection::Up, 24 * 3600, 0, false};
    TWatchChrono watch(nullptr, size, run);
    QObject bar; // the run bar's messages (none for this run) go nowhere
    ShowAndSettle(watch);
    // The engine's three threads are those that appear with it.
    const std::map<qint64, TThreadUsage> withoutEngine = ThreadUsages();
    TMainThread engine(&bar, &watch, run);
    engine.Resume();

    RunFor(std::chrono::milliseconds(2000));
    const double start = CpuSeconds();
    const std::map<qint64, TThreadUsage> first = ThreadUsages();
    const auto wallStart = TClock::now();
    RunFor(std::chrono::milliseconds(qint64(seconds * 1000)));
    const std::map<qint64, TThreadUsage> last = ThreadUsages();
    const double used = CpuSeconds() - start;
    const double wall = std::chrono::duration<double>(TClock::now() - wallStart).count();

    struct TGroup
    {
        const char* Label;
        double CpuSeconds = 0;
        qint64 Wakes = 0;
    };
    enum TGroupIndex
    {
        Whole,
        Interface,
        Engine,
        Counting,
        Notifier,
        Pacing,
        XReader,
        Others,
        GroupCount
    };
    std::array<TGroup, GroupCount> groups{{{"whole process"},
                                           {"  user-interface thread"},
                                           {"  tick engine (3 threads)"},
                                           {"    counting worker"},
                                           {"    notifier"},
                                           {"    pacing worker"},
                                           {"  X event reader"},
                                           {"  other threads"}}};
    // The engine makes its counting worker, then its notifier, then starts its pacing worker:
    // their thread ids follow in that order.
    std::vector<qint64> engineTids;
    for (const auto& [tid, usage] : last) {
        if (!withoutEngine.contains(tid))
            engineTids.push_back(tid);
    }
    std::sort(engineTids.begin(), engineTids.end());
    const qint64 self = getpid();
    for (const auto& [tid, end] : last) {
        const auto begin = first.find(tid);
        const double cpu = end.CpuSeconds - (begin != first.end() ? begin->second.CpuSeconds : 0);
        const qint64 wakes = end.Wakes - (begin != first.end() ? begin->second.Wakes : 0);
        std::vector<TGroup*> sums{&groups[Whole]};
        if (tid == self) {
            sums.push_back(&groups[Interface]);
        } else if (!withoutEngine.contains(tid)) {
            sums.push_back(&groups[Engine]);
            const auto place =
                std::find(engineTids.cbegin(), engineTids.cend(), tid) - engineTids.cbegin();
            if (engineTids.size() == 3)
                sums.push_back(&groups[size_t(Counting + place)]);
        } else {
            sums.push_back(&groups[end.Name == "QXcbEventQueue" ? XReader : Others]);
        }
        for (TGroup* sum : sums) {
            sum->CpuSeconds += cpu;
            sum->Wakes += wakes;
        }
    }

    std::printf("platform %s, display %d x %d (unit %d) for a %d x %d screen, driven by the "
                "engine\n",
                qPrintable(QGuiApplication::platformName()), watch.width(), watch.height(),
                size.DigitUnit, screenWidth, screenHeight);
    std::printf("running %.1f s: %.3f s CPU, %.3f %% of a core (%.2f ms per second)\n", wall, used,
                used * 100.0 / wall, used * 1000.0 / wall);
    std::printf("%-30s %12s %16s\n", "", "% of a core", "wake-ups per s");
    for (const TGroup& group : groups)
        std::printf("%-30s %12.3f %16.1f\n", group.Label, group.CpuSeconds * 100.0 / wall,
                    double(group.Wakes) / wall);
    for (const TReference& reference : References) {
        if (reference.Width == size.Width)
            std::printf("%-30s %12.3f %16.1f\n", "before (d4b526b, reference)", reference.Share,
                        reference.Wakes);
    }
    return 0;
}

struct TRow
{
    const char* Label;
    TScreenSize Size;
};

// Every width measured: the fixed sizes and the full width of three screens.
std::vector<TRow> Rows()
{
    std::vector<TRow> rows;
    for (const TScreenSize& fixed : ScreenSizes)
        rows.push_back({"fixed", fixed});
    rows.push_back({"full", FullWidthSize(1920, 1080)});
    rows.push_back({"full", FullWidthSize(2560, 1440)});
    rows.push_back({"full", FullWidthSize(3840, 2160)});
    return rows;
}

// Moves of the total at one size: five minutes up a minute at a time, then down again, from
// 28 minutes, so that the minutes' tens change too; each against a whole repaint.
std::pair<TFigures, TFigures> RunMoves(const TScreenSize& size, quint32 moves)
{
    constexpr quint32 Ran = 600;
    constexpr quint32 Start = 28 * 60;
    const TRunSettings run{TCountDirection::Down, Start, 0, false};
    TWatchChrono watch(nullptr, size, run);
    ShowAndSettle(watch);
    // The display as the engine leaves it 10 minutes into the run.
    PostChronoMessage(&watch, WM_CHRONO_PROGRESS, TProgress{quint32(Ran)});
    const std::array<quint8, 6> left = DigitsOf(Start - Ran);
    for (size_t k = 0; k < left.size(); ++k)
        PostChronoMessage(&watch, WM_CHRONO_DIGIT, TDigitShown{quint8(k), quint8(left[k])});
    QCoreApplication::sendPostedEvents(&watch);
    TSentState sent{{left[0], left[2], left[4]}, TRunPhase::Normal};
    // The phase of the run as a move leaves it: no warning, no end in reach.
    TTickResult tick;
    tick.Elapsed = Ran;

    std::vector<double> batches;
    std::vector<double> repaints;
    quint32 total = Start;
    for (quint32 i = 0; i < moves; ++i) {
        QCoreApplication::processEvents();
        SyncWithServer();
        const quint32 moved = i % 10 < 5 ? total + 60 : total - 60;
        const TChronoBatch batch =
            ComposeTotalChange(run, total, moved, Ran, tick, sent, &watch, &watch);
        total = moved;
        for (int p = 0; p < batch.Count; ++p) {
            const TChronoPost& post = batch.Posts[size_t(p)];
            PostChronoMessage(post.Receiver, post.Message, post.Payload);
        }
        batches.push_back(Time([&] { QCoreApplication::sendPostedEvents(&watch); }));
        SyncWithServer();
        repaints.push_back(Time([&] { RepaintWhole(watch); }));
    }
    return {Summarise(std::move(batches)), Summarise(std::move(repaints))};
}

int MeasureMoves(quint32 moves)
{
    const std::vector<TRow> rows = Rows();
    std::printf("platform %s, %u moves of a minute per size, times in microseconds; x cheaper = "
                "repaint median / move median\n",
                qPrintable(QGuiApplication::platformName()), moves);
    std::printf("%-6s %-6s %5s %14s %14s %16s %16s %10s\n", "width", "size", "unit", "move median",
                "move largest", "repaint median", "repaint largest", "x cheaper");
    RunMoves(rows.front().Size, std::min<quint32>(moves, 100)); // warms up fonts and buffers
    for (const TRow& row : rows) {
        const auto [move, repaint] = RunMoves(row.Size, moves);
        std::printf("%-6d %-6s %5d %14.1f %14.1f %16.1f %16.1f %10.1f\n", row.Size.Width, row.Label,
                    row.Size.DigitUnit, move.Median, move.Largest, repaint.Median, repaint.Largest,
                    repaint.Median / move.Median);
        std::fflush(stdout);
    }
    return 0;
}

int MeasureBatches(quint32 ticks)
{
    const std::vector<TRow> rows = Rows();

    std::printf("platform %s, %u ticks per size, times in microseconds; x cheaper = repaint "
                "median / batch median\n",
                qPrintable(QGuiApplication::platformName()), ticks);
    std::printf("%-6s %-6s %5s %14s %14s %16s %16s %10s\n", "width", "size", "unit", "batch median",
                "batch largest", "repaint median", "repaint largest", "x cheaper");
    RunTicks(rows.front().Size, std::min<quint32>(ticks, 300)); // warms up fonts and buffers
    for (const TRow& row : rows) {
        const auto [batch, repaint] = RunTicks(row.Size, ticks);
        std::printf("%-6d %-6s %5d %14.1f %14.1f %16.1f %16.1f %10.1f\n", row.Size.Width, row.Label,
                    row.Size.DigitUnit, batch.Median, batch.Largest, repaint.Median,
                    repaint.Largest, repaint.Median / batch.Median);
        std::fflush(stdout);
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();

    if (arguments.value(1) == u"--cpu"_s) {
        const double seconds = arguments.size() > 2 ? arguments[2].toDouble() : 60.0;
        const int width = arguments.size() > 4 ? arguments[3].toInt() : 3840;
        const int height = arguments.size() > 4 ? arguments[4].toInt() : 2160;
        if (seconds <= 0 || width <= 0 || height <= 0) {
            std::fprintf(stderr, "usage: bench_display --cpu [SECONDS [WIDTH HEIGHT]]\n");
            return 2;
        }
        return MeasureCpu(seconds, width, height);
    }
    if (arguments.value(1) == u"--moves"_s) {
        const quint32 moves = arguments.size() > 2 ? arguments[2].toUInt() : 600;
        if (moves == 0) {
            std::fprintf(stderr, "usage: bench_display --moves [MOVES]\n");
            return 2;
        }
        return MeasureMoves(moves);
    }
    const quint32 ticks = arguments.size() > 1 ? arguments[1].toUInt() : 3600;
    if (ticks == 0) {
        std::fprintf(stderr, "usage: bench_display [TICKS] | --cpu [SECONDS [WIDTH HEIGHT]] | "
                             "--moves [MOVES]\n");
        return 2;
    }
    return MeasureBatches(ticks);
}
