// Feeds the display window an hour of ticks, one second's batch of messages at a time as the
// engine posts them (progress, then the changed digits), at each screen size, and times the
// handling of each batch on the user-interface thread against a repaint of the whole window.
#include "uBoxNumber.h"
#include "uChronoMessages.h"
#include "uGaugeEx.h"
#include "uScreenSizes.h"
#include "uWatchChrono.h"

#include <QApplication>
#include <QWindow>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
using TClock = std::chrono::steady_clock;
constexpr int Ticks = 3600;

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

template <typename F> double Time(F&& work)
{
    const auto start = TClock::now();
    work();
    return std::chrono::duration<double, std::micro>(TClock::now() - start).count();
}

// Posts the batch of tick k counting up, in the engine's order: progress, then for seconds,
// minutes and hours the units digit when the component changed and the tens digit when it
// differs from the one shown.
void PostBatch(QObject* display, quint32 k, std::array<quint8, 3>& parts,
               std::array<quint8, 3>& sentTens)
{
    PostChronoMessage(display, WM_CHRONO_PROGRESS, k, 0);
    const std::array<quint8, 3> now{quint8(k / 3600), quint8(k / 60 % 60), quint8(k % 60)};
    for (int c = 2; c >= 0; --c) {
        if (now[size_t(c)] == parts[size_t(c)] && c != 2)
            continue;
        PostChronoMessage(display, WM_CHRONO_DIGIT, quintptr(2 * c + 1), now[size_t(c)] % 10);
        const quint8 tens = now[size_t(c)] / 10;
        if (tens != sentTens[size_t(c)]) {
            PostChronoMessage(display, WM_CHRONO_DIGIT, quintptr(2 * c), tens);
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

// An hour of ticks at one screen size: the handling of each second's batch and, as the baseline,
// a whole repaint of the window at each tick.
std::pair<TFigures, TFigures> RunHour(int size)
{
    TWatchChrono watch(nullptr, ScreenSizeAt(size),
                       {TCountDirection::Up, quint32(Ticks), 0, false});
    watch.show();
    while (!watch.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();

    std::vector<double> batches;
    std::vector<double> repaints;
    batches.reserve(Ticks);
    repaints.reserve(Ticks);
    std::array<quint8, 3> parts{};
    std::array<quint8, 3> sentTens{};
    for (quint32 k = 1; k <= Ticks; ++k) {
        PostBatch(&watch, k, parts, sentTens);
        batches.push_back(Time([&] { QCoreApplication::sendPostedEvents(&watch); }));
        repaints.push_back(Time([&] { RepaintWhole(watch); }));
        QCoreApplication::processEvents();
    }
    return {Summarise(std::move(batches)), Summarise(std::move(repaints))};
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    std::printf("platform %s, %d ticks per size, times in microseconds\n",
                qPrintable(QGuiApplication::platformName()), Ticks);
    std::printf("%-6s %14s %14s %16s %16s %8s\n", "width", "batch median", "batch largest",
                "repaint median", "repaint largest", "ratio");
    RunHour(0); // warms up the fonts, the allocator and the platform's buffers
    for (int size = 0; size <= 4; ++size) {
        const auto [batch, repaint] = RunHour(size);
        std::printf("%-6d %14.1f %14.1f %16.1f %16.1f %8.3f\n", ScreenSizes[size_t(size)].Width,
                    batch.Median, batch.Largest, repaint.Median, repaint.Largest,
                    batch.Median / repaint.Median);
        std::fflush(stdout);
    }
    return 0;
}
