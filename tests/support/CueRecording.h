#pragma once

// Hearing the cues as a listener would: the null sink ("test") of the test sound server
// (tests/services) is recorded from its monitor, and the cues are found in the
// recording by their onsets. Also a busy machine; WAV files of a tone come from WaveFiles.h.

#include "WaveFiles.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

// Seconds on the steady clock, the clock the tick engine paces its runs by.
inline double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Records the null sink's monitor as 16-bit mono samples at 44.1 kHz until Stop, and places
// every sample on the steady clock.
class TCueRecorder
{
public:
    static constexpr int Rate = 44100;

    TCueRecorder()
    {
        QObject::connect(&FProcess, &QProcess::readyReadStandardOutput, [this] { Collect(); });
    }
    ~TCueRecorder()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(2000);
        }
    }
    TCueRecorder(const TCueRecorder&) = delete;
    TCueRecorder& operator=(const TCueRecorder&) = delete;

    // Starts parec and returns once the monitor streams; false when it does not. A low latency
    // places the samples on the clock closely, and keeps the sink from rendering far ahead;
    // latencyMs 0 records with the server's default, as a desktop's recorder does.
    bool Start(int latencyMs = 20)
    {
        QStringList arguments{QStringLiteral("-d"),           QStringLiteral("test.monitor"),
                              QStringLiteral("--raw"),        QStringLiteral("--format=s16le"),
                              QStringLiteral("--rate=44100"), QStringLiteral("--channels=1")};
        if (latencyMs > 0)
            arguments.prepend(QStringLiteral("--latency-msec=%1").arg(latencyMs));
        FProcess.start(QStringLiteral("parec"), arguments);
        if (!FProcess.waitForStarted(5000))
            return false;
        const double until = SteadySeconds() + 5;
        while (FRaw.size() < Rate / 5 && SteadySeconds() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return FRaw.size() >= Rate / 5;
    }

    // Ends the recording with SIGINT, which lets parec write out what it still holds, and
    // returns the samples as fractions of full scale.
    std::vector<double> Stop()
    {
        ::kill(pid_t(FProcess.processId()), SIGINT);
        FProcess.waitForFinished(5000);
        FRaw += FProcess.readAllStandardOutput();
        std::vector<double> samples(std::size_t(FRaw.size() / 2));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = qFromLittleEndian<qint16>(FRaw.constData() + 2 * i) / 32768.0;
        return samples;
    }

    // The steady-clock time at which the sample at `seconds` into the recording was played. A
    // sample reaches us a little after it was played, never before: the earliest arrival tells
    // when the recording began, to within a few milliseconds.
    double SteadyTimeOf(double seconds) const { return FStart + seconds; }

private:
    void Collect()
    {
        const double now = SteadySeconds();
        FRaw += FProcess.readAllStandardOutput();
        FStart = std::min(FStart, now - double(FRaw.size() / 2) / Rate);
    }

    QProcess FProcess;
    QByteArray FRaw;
    double FStart = std::numeric_limits<double>::max();
};

// RMS level of each 10 ms of a recording.
inline std::vector<double> Levels(const std::vector<double>& samples)
{
    constexpr std::size_t Window = TCueRecorder::Rate / 100;
    std::vector<double> levels;
    for (std::size_t at = 0; at + Window <= samples.size(); at += Window) {
        double sum = 0;
        for (std::size_t i = at; i < at + Window; ++i)
            sum += samples[i] * samples[i];
        levels.push_back(std::sqrt(sum / Window));
    }
    return levels;
}

// Where cues start in a recording, in seconds from its start: a sound that rises above `loud`
// (RMS over 10 ms, in fractions of full scale) after at least `quietFor` seconds under a
// hundredth of full scale. Its onset is its first sample above a hundredth of full scale.
inline std::vector<double> FindOnsets(const std::vector<double>& samples, double loud = 0.05,
                                      double quietFor = 0.1)
{
    constexpr double Quiet = 0.01;
    constexpr std::size_t Window = TCueRecorder::Rate / 100;
    const std::vector<double> levels = Levels(samples);
    const auto quietWindows = std::size_t(std::lround(quietFor * 100));
    std::vector<double> onsets;
    std::size_t quietRun = quietWindows; // the recording starts in silence
    bool armed = true;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] < Quiet) {
            if (++quietRun >= quietWindows)
                armed = true;
            continue;
        }
        quietRun = 0;
        if (!armed || levels[i] < loud)
            continue;
        armed = false;
        // Back to the start of the rise, then to its first sample above the quiet level.
        std::size_t j = i;
        while (j > 0 && levels[j - 1] >= Quiet)
            --j;
        std::size_t at = (j > 0 ? j - 1 : 0) * Window;
        const std::size_t end = std::min(samples.size(), (i + 1) * Window);
        while (at < end && std::abs(samples[at]) <= Quiet)
            ++at;
        onsets.push_back(double(at) / TCueRecorder::Rate);
    }
    return onsets;
}

// The cues of a recording made by `recorder`, in seconds after `since` (a time of the steady
// clock, as SteadyTimeOf gives), and the same as text for the test's log.
struct THeardCues
{
    std::vector<double> Seconds;
    QString Text;
};

inline THeardCues CuesHeardAfter(const TCueRecorder& recorder, const std::vector<double>& samples,
                                 double since)
{
    THeardCues heard;
    for (const double onset : FindOnsets(samples)) {
        heard.Seconds.push_back(recorder.SteadyTimeOf(onset) - since);
        heard.Text += QStringLiteral(" %1").arg(heard.Seconds.back(), 0, 'f', 3);
    }
    return heard;
}

// Share of the power between two times at one frequency (Goertzel), 0..1.
inline double ToneShare(const std::vector<double>& samples, double from, double to,
                        double frequency)
{
    constexpr int Rate = TCueRecorder::Rate;
    const auto a = std::min(samples.size(), std::size_t(std::max(0.0, from) * Rate));
    const auto b = std::min(samples.size(), std::size_t(std::max(0.0, to) * Rate));
    const double w = 2 * std::numbers::pi * frequency / Rate;
    double s1 = 0, s2 = 0, total = 0;
    for (std::size_t i = a; i < b; ++i) {
        total += samples[i] * samples[i];
        const double s = samples[i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return total > 0 && b > a ? (2 * power / double(b - a)) / total : 0;
}

// Two threads that keep both processors of a small machine busy while they live.
class TBusyMachine
{
public:
    TBusyMachine()
    {
        for (std::thread& t : FThreads)
            t = std::thread([this] {
                volatile double x = 1;
                while (!FStop.load(std::memory_order_relaxed))
                    x = x * 1.0000001 + 1e-9;
            });
    }
    ~TBusyMachine()
    {
        FStop = true;
        for (std::thread& t : FThreads)
            t.join();
    }
    TBusyMachine(const TBusyMachine&) = delete;
    TBusyMachine& operator=(const TBusyMachine&) = delete;

private:
    std::atomic<bool> FStop{false};
    std::thread FThreads[2];
};
