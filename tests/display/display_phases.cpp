// The stopwatch display alone, shown on the X server and driven as the tick engine drives it,
// for tests that read it from outside (tests/e2e/tst_accessibility.py). A run of six minutes
// with a warning at five, counted up a second for each line that arrives on standard input: a
// few seconds in each phase, from the normal one through the warning into overtime and to the
// largest overtime the digits show. Each second is the engine's batch: the progress, the phase
// when it changes, then the digits. Once a second is shown it prints its number in the run
// ("1", "2"...; "done" for the last), so that the reader knows what it is reading; it stays up
// until its input closes.
#include "uChronoMessages.h"
#include "uRunSettings.h"
#include "uScreenSizes.h"
#include "uWatchChrono.h"

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {
constexpr quint32 Total = 360;
constexpr quint32 Warning = 300;

struct TSecond
{
    quint32 Elapsed;
    std::optional<TRunPhase> Phase;
};

// The seconds sent: three of each phase, the first of each with its change.
std::vector<TSecond> Seconds()
{
    return {{57, {}},
            {58, {}},
            {59, {}},
            {60, TRunPhase::Warning},
            {61, {}},
            {62, {}},
            {360, TRunPhase::Overtime},
            {361, {}},
            {362, {}},
            {Total + MaxShownSeconds, TRunPhase::OvertimeFull}};
}

void SendSecond(TWatchChrono& watch, const TSecond& second)
{
    PostChronoMessage(&watch, WM_CHRONO_PROGRESS, TProgress{quint32(second.Elapsed)});
    if (second.Phase)
        PostChronoMessage(&watch, WM_CHRONO_PHASE, TPhaseReached{*second.Phase});
    // Up to the end the time counted; past it, the time past the end.
    const quint32 shown = second.Elapsed <= Total ? second.Elapsed : second.Elapsed - Total;
    const std::array<quint8, 6> digits = DigitsOf(shown);
    for (size_t d = 0; d < digits.size(); ++d)
        PostChronoMessage(&watch, WM_CHRONO_DIGIT, TDigitShown{quint8(d), quint8(digits[d])});
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    TRunSettings run;
    run.Direction = TCountDirection::Up;
    run.Total = Total;
    run.WarningTime = Warning;
    run.EndMode = TEndMode::Overtime;
    TWatchChrono watch(nullptr, ScreenSizeAt(0), run);
    watch.show();

    const std::vector<TSecond> seconds = Seconds();
    size_t next = 0;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &watch, [&] {
        char line[64];
        if (::read(STDIN_FILENO, line, sizeof line) <= 0) {
            input.setEnabled(false);
            application.quit();
            return;
        }
        if (next == seconds.size())
            return;
        SendSecond(watch, seconds[next++]);
        // Once the batch is handled, as the engine's would be.
        QCoreApplication::sendPostedEvents(&watch);
        std::puts(next == seconds.size() ? "done" : qPrintable(QString::number(next)));
        std::fflush(stdout);
    });
    return application.exec();
}
