// Prints how long PlayFinalSound and PlayBeepSound hold the calling thread once the built-in
// clips are loaded, and the same for a WAV file cue and for the warning in place of a missing
// file. Run it with a sound server (PULSE_SERVER) so that the cues really start.

#include "TempConfig.h"
#include "uConfig.h"
#include "uSound.h"
#include "uSoundPlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

void Pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A 16-bit mono WAV file of 0.3 s at 44,100 samples per second, a soft 440 Hz tone.
QByteArray ToneWave()
{
    const int count = 13230;
    QByteArray wav(44 + 2 * count, 0);
    char* p = wav.data();
    memcpy(p, "RIFF", 4);
    qToLittleEndian<quint32>(quint32(36 + 2 * count), p + 4);
    memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(1, p + 20);
    qToLittleEndian<quint16>(1, p + 22);
    qToLittleEndian<quint32>(44100, p + 24);
    qToLittleEndian<quint32>(88200, p + 28);
    qToLittleEndian<quint16>(2, p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(quint32(2 * count), p + 40);
    for (int i = 0; i < count; ++i)
        qToLittleEndian<qint16>(qint16(4000 * std::sin(2 * 3.14159265 * 440 * i / 44100.0)),
                                p + 44 + 2 * i);
    return wav;
}

// Processor time used by the calling thread, in microseconds.
double ThreadCpuMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

void PrintFigures(const char* name, const char* kind, std::vector<double>& us)
{
    std::sort(us.begin(), us.end());
    std::printf("%-44s %-4s median %8.1f us  p90 %8.1f us  max %8.1f us  (%zu calls)\n", name, kind,
                us[us.size() / 2], us[us.size() * 9 / 10], us.back(), us.size());
}

// Times `rounds` calls of cue, letting the event loop run `gapMs` after each, and prints the
// median, 90th percentile and largest time in microseconds: "wall" is how long the call held
// the thread, "cpu" the processor time it used (the rest is waiting for a processor).
void Measure(const char* name, const std::function<void()>& cue, int rounds, int gapMs)
{
    std::vector<double> wall, cpu;
    for (int i = 0; i < rounds; ++i) {
        const double cpuStart = ThreadCpuMicroseconds();
        const auto start = std::chrono::steady_clock::now();
        cue();
        const auto end = std::chrono::steady_clock::now();
        cpu.push_back(ThreadCpuMicroseconds() - cpuStart);
        wall.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        Pump(gapMs);
    }
    PrintFigures(name, "wall", wall);
    PrintFigures(name, "cpu", cpu);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const TempConfig settings; // a real Config in a private folder

    std::printf("sound server: %s\n", qEnvironmentVariableIsEmpty("PULSE_SERVER")
                                          ? "default (PULSE_SERVER not set)"
                                          : qPrintable(qEnvironmentVariable("PULSE_SERVER")));
    {
        const auto start = std::chrono::steady_clock::now();
        PreloadSoundCues();
        const auto end = std::chrono::steady_clock::now();
        std::printf("%-44s %8.1f us\n", "PreloadSoundCues",
                    std::chrono::duration<double, std::micro>(end - start).count());
    }
    QElapsedTimer loading;
    loading.start();
    while (loading.elapsed() < 10000 && !(SoundPlayer().BuiltInLoaded(TBuiltInSound::Final) &&
                                          SoundPlayer().BuiltInLoaded(TBuiltInSound::Beep)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("%-44s %8lld ms\n", "built-in clips ready after", loading.elapsed());

    const int rounds = 100;
    const int gap = 40;
    Config->TypeFinalSound = 0;
    Config->TypeBeepSound = 0;
    Measure("PlayBeepSound, built-in", PlayBeepSound, rounds, gap);
    Measure("PlayFinalSound, built-in", PlayFinalSound, rounds, gap);
    Measure(
        "PlayBeepSound then PlayFinalSound, built-in",
        [] {
            PlayBeepSound();
            PlayFinalSound();
        },
        rounds, gap);

    const QString path = settings.Home().FilePath(u"la.wav"_s);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(ToneWave()) > 0) {
        file.close();
        Config->TypeBeepSound = 1;
        Config->IntermediateBeepPath = path;
        Measure("PlayBeepSound, WAV file, first call", PlayBeepSound, 1, 300);
        Measure("PlayBeepSound, WAV file, loaded", PlayBeepSound, rounds, gap);
    }
    Config->TypeFinalSound = 1;
    Config->FinalBeepPath = settings.Home().FilePath(u"parti.wav"_s);
    Measure("PlayFinalSound, missing file (warning)", PlayFinalSound, 20, 200);

    SoundPlayer().Stop();
    return 0;
}
