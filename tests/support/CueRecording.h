#pragma once

// Hearing the cues as a listener would: the null sink ("test") of the test sound server
// (tests/services) is recorded from its monitor, and the cues are found in the
// recording by their onsets. Also WAV files of a tone in any PCM layout, and a busy machine.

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

    // Starts parec and returns once the monitor streams; false when it does not.
    bool Start()
    {
        FProcess.start(QStringLiteral("parec"),
                       {QStringLiteral("--latency-msec=20"), QStringLiteral("-d"),
                        QStringLiteral("test.monitor"), QStringLiteral("--raw"),
                        QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                        QStringLiteral("--channels=1")});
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

// The layout of a WAV file's samples.
struct TWaveLayout
{
    quint16 Tag = 1; // 1 integer PCM, 3 IEEE float
    quint16 Channels = 1;
    quint32 Rate = 44100;
    quint16 Bits = 16;         // significant bits of a sample
    quint16 ContainerBits = 0; // bits a sample takes, when more than Bits (extensible only)
    bool Extensible = false;   // WAVEFORMATEXTENSIBLE, with Tag as its sub-format
};

// A WAV file of a steady tone at `amplitude` of full scale on every channel, with 5 ms fades
// at both ends.
inline QByteArray ToneWave(const TWaveLayout& layout, double frequency, double seconds,
                           double amplitude = 0.5)
{
    const int container = layout.ContainerBits ? layout.ContainerBits : layout.Bits;
    const int bytes = container / 8;
    const auto frames = qint64(seconds * layout.Rate);
    const int align = bytes * layout.Channels;
    QByteArray data(qsizetype(frames * align), Qt::Uninitialized);
    char* p = data.data();
    for (qint64 i = 0; i < frames; ++i) {
        const double t = double(i) / layout.Rate;
        const double fade = std::min({1.0, t / 0.005, (seconds - t) / 0.005});
        const double v = amplitude * fade * std::sin(2 * std::numbers::pi * frequency * t);
        for (int c = 0; c < layout.Channels; ++c, p += bytes) {
            if (layout.Tag == 3 && bytes == 4) {
                const float f = float(v);
                quint32 bits;
                std::memcpy(&bits, &f, 4);
                qToLittleEndian(bits, p);
            } else if (layout.Tag == 3) {
                quint64 bits;
                std::memcpy(&bits, &v, 8);
                qToLittleEndian(bits, p);
            } else if (bytes == 1) {
                *p = char(quint8(std::lround(128 + 127 * v)));
            } else {
                // Left-justified in its container, as WAV files keep them.
                const auto full =
                    qint64(std::lround(v * double((qint64(1) << (layout.Bits - 1)) - 1)));
                const quint64 word = quint64(full) << (container - layout.Bits);
                for (int b = 0; b < bytes; ++b)
                    p[b] = char((word >> (8 * b)) & 0xFF);
            }
        }
    }
    QByteArray fmt;
    auto put16 = [](QByteArray& out, quint16 v) {
        out.append(char(v & 0xFF)).append(char(v >> 8));
    };
    auto put32 = [&](QByteArray& out, quint32 v) {
        put16(out, quint16(v & 0xFFFF));
        put16(out, quint16(v >> 16));
    };
    put16(fmt, layout.Extensible ? 0xFFFE : layout.Tag);
    put16(fmt, layout.Channels);
    put32(fmt, layout.Rate);
    put32(fmt, layout.Rate * quint32(align));
    put16(fmt, quint16(align));
    put16(fmt, quint16(container));
    if (layout.Extensible) {
        put16(fmt, 22);
        put16(fmt, layout.Bits);
        put32(fmt, 0);
        put16(fmt, layout.Tag);
        fmt.append(QByteArray::fromHex("000000001000800000aa00389b71"));
    }
    QByteArray wav("RIFF");
    put32(wav, quint32(4 + 8 + fmt.size() + 8 + data.size() + (data.size() & 1)));
    wav.append("WAVEfmt ");
    put32(wav, quint32(fmt.size()));
    wav.append(fmt).append("data");
    put32(wav, quint32(data.size()));
    wav.append(data);
    if (data.size() & 1)
        wav.append('\0');
    return wav;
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
