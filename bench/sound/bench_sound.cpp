// Prints whether every sound cue is heard and how soon: the null sink of the sound server that
// scripts/services.sh starts is recorded from its monitor while
//  - the cues are asked for one after the other, built-in and from WAV files: cues heard out of
//    cues asked for, and the delay from each request to its first audible sample;
//  - whole runs of 40 seconds with a beep every 3 seconds go by in the run control bar at the
//    real pacing, with two busy threads loading the machine, five in a row with the built-in
//    sounds and five with WAV files (bench_sound RUNS changes the number): cues heard out of
//    cues due, and how far each was from its second;
// and how long a cue holds the calling thread, and what memory a long WAV file costs.
// Run it with PULSE_SERVER set, e.g. `. scripts/services.sh; start_pulseaudio; bench_sound`.

#include "CueRecording.h"
#include "TConfigFixture.h"
#include "uChronoType.h"
#include "uConfig.h"
#include "uNavigChrono.h"
#include "uSoundThread.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The cues as the run bar plays them, from the settings.
void PlayBeep()
{
    PlayBeepSound(Config->TypeBeepSound, Config->IntermediateBeepPath);
}

void PlayFinal()
{
    PlayFinalSound(Config->TypeFinalSound, Config->FinalBeepPath);
}

void Pump(double seconds)
{
    const double until = SteadySeconds() + seconds;
    while (SteadySeconds() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct TFigures
{
    int Heard = 0;
    int Expected = 0;
    std::vector<double> Delays; // seconds, of each cue heard

    void Add(const TFigures& other)
    {
        Heard += other.Heard;
        Expected += other.Expected;
        Delays.insert(Delays.end(), other.Delays.begin(), other.Delays.end());
    }
    void Print(const char* what, const char* delay) const
    {
        std::vector<double> d = Delays;
        std::sort(d.begin(), d.end());
        std::printf("%-52s heard %3d / %3d", what, Heard, Expected);
        if (!d.empty())
            std::printf("   %s median %5.1f ms, largest %5.1f ms", delay, 1000 * d[d.size() / 2],
                        1000 * d.back());
        std::printf("\n");
        std::fflush(stdout);
    }
};

// Matches the onsets heard to the times the cues were due: each due time takes the first
// onset from 0.3 s before it to 0.7 s after it.
TFigures Match(const std::vector<double>& due, const std::vector<double>& heard)
{
    TFigures f;
    f.Expected = int(due.size());
    std::size_t next = 0;
    for (const double t : due) {
        while (next < heard.size() && heard[next] < t - 0.3)
            ++next;
        if (next < heard.size() && heard[next] < t + 0.7) {
            ++f.Heard;
            f.Delays.push_back(heard[next] - t);
            ++next;
        }
    }
    return f;
}

std::vector<double> OnsetsOnTheSteadyClock(const TCueRecorder& recorder,
                                           const std::vector<double>& samples)
{
    std::vector<double> onsets = FindOnsets(samples);
    for (double& t : onsets)
        t = recorder.SteadyTimeOf(t);
    return onsets;
}

// Asks for `count` cues `gap` seconds apart and hears them.
TFigures Requests(const std::function<void()>& cue, int count, double gap)
{
    TCueRecorder recorder;
    if (!recorder.Start())
        return {};
    std::vector<double> due;
    for (int i = 0; i < count; ++i) {
        due.push_back(SteadySeconds());
        cue();
        Pump(gap);
    }
    Pump(1.0);
    return Match(due, OnsetsOnTheSteadyClock(recorder, recorder.Stop()));
}

// One run of `total` seconds with a beep every `interval` seconds in the run control bar.
TFigures Run(int total, int interval)
{
    Config->TotalTime->SetSeconds(quint32(total));
    Config->InterBeepTime->SetSeconds(quint32(interval));
    Config->BeepActive = true;
    TNavigChrono bar(RunBarSettingsOf(*Config), nullptr);
    bar.show();
    bool ended = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ended = true;
            box->accept();
        }
    });
    closer.start(20);

    TCueRecorder recorder;
    if (!recorder.Start())
        return {};
    TBusyMachine busy;
    const double start = SteadySeconds();
    bar.findChild<QAbstractButton*>(u"BtnRun"_s)->click();
    std::vector<double> due;
    for (int k = interval; k < total; k += interval)
        due.push_back(start + k);
    due.push_back(start + total);
    while (!ended && SteadySeconds() < start + total + 10)
        Pump(0.05);
    Pump(2.5);
    return Match(due, OnsetsOnTheSteadyClock(recorder, recorder.Stop()));
}

// Resident memory of this process, in kB.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value)
            return value;
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// How long the call holds the calling thread: median and largest, in microseconds.
void MeasureCall(const char* name, const std::function<void()>& cue)
{
    std::vector<double> us;
    for (int i = 0; i < 50; ++i) {
        const double start = SteadySeconds();
        cue();
        us.push_back(1e6 * (SteadySeconds() - start));
        Pump(0.04);
    }
    std::sort(us.begin(), us.end());
    std::printf("%-52s median %7.1f us, largest %7.1f us\n", name, us[us.size() / 2], us.back());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(0, std::atoi(argv[1])) : 5;

    const TConfigFixture settings; // a real Config in a private folder
    std::printf("sound server: %s\n", qEnvironmentVariableIsEmpty("PULSE_SERVER")
                                          ? "default (PULSE_SERVER not set)"
                                          : qPrintable(qEnvironmentVariable("PULSE_SERVER")));
    PreloadSoundCues();
    Pump(0.5);

    const QString beepFile =
        WriteFile(settings.Home().FilePath(u"bip.wav"_s), ToneWave({1, 2, 48000, 24}, 660, 0.4));
    const QString finalFile =
        WriteFile(settings.Home().FilePath(u"fin.wav"_s), ToneWave({3, 1, 44100, 32}, 440, 1.2));

    std::printf("\nCues asked for one after the other (delay: request to first audible "
                "sample)\n");
    Config->TypeBeepSound = 0;
    Config->TypeFinalSound = 0;
    Requests(PlayBeep, 3, 0.7); // the sound server warms up
    TFigures all;
    const TFigures builtInBeep = Requests(PlayBeep, 40, 0.7);
    builtInBeep.Print("PlayBeepSound, built-in, every 0.7 s", "delay");
    const TFigures builtInFinal = Requests(PlayFinal, 10, 2.2);
    builtInFinal.Print("PlayFinalSound, built-in, every 2.2 s", "delay");
    Config->TypeBeepSound = 1;
    Config->IntermediateBeepPath = beepFile;
    Config->TypeFinalSound = 1;
    Config->FinalBeepPath = finalFile;
    const TFigures fileBeep = Requests(PlayBeep, 40, 0.7);
    fileBeep.Print("PlayBeepSound, WAV 24-bit stereo 48 kHz, every 0.7 s", "delay");
    const TFigures fileFinal = Requests(PlayFinal, 10, 1.6);
    fileFinal.Print("PlayFinalSound, WAV float 44.1 kHz, every 1.6 s", "delay");
    for (const TFigures* f : {&builtInBeep, &builtInFinal, &fileBeep, &fileFinal})
        all.Add(*f);
    all.Print("all cues asked for", "delay");

    if (runs > 0) {
        std::printf("\nRuns of 40 s, a beep every 3 s, two busy threads (delay: from the "
                    "cue's second)\n");
        TFigures builtIn, files;
        for (int i = 0; i < 2 * runs; ++i) {
            const bool file = i >= runs;
            Config->TypeBeepSound = file ? 1 : 0;
            Config->TypeFinalSound = file ? 1 : 0;
            const TFigures f = Run(40, 3);
            const std::string what = (file ? "run with WAV files " : "run with built-in sounds ") +
                                     std::to_string(i % runs + 1);
            f.Print(what.c_str(), "from its second");
            (file ? files : builtIn).Add(f);
        }
        builtIn.Print("all runs with the built-in sounds", "from its second");
        files.Print("all runs with WAV files", "from its second");
    }

    std::printf("\nHow long a call holds the calling thread\n");
    Config->TypeBeepSound = 0;
    MeasureCall("PlayBeepSound, built-in", PlayBeep);
    Config->TypeBeepSound = 1;
    MeasureCall("PlayBeepSound, WAV file", PlayBeep);

    std::printf("\nMemory\n");
    const QString longFile = WriteFile(settings.Home().FilePath(u"long.wav"_s),
                                       ToneWave({3, 2, 192000, 32}, 440, 60.0, 0.05));
    Config->FinalBeepPath = longFile;
    Config->TypeFinalSound = 1;
    const long before = ResidentKb();
    long most = before;
    PlayFinal();
    for (int i = 0; i < 50; ++i) {
        Pump(0.1);
        most = std::max(most, ResidentKb());
    }
    SoundThread().Stop();
    std::printf("%-52s %ld kB more than before (file: %lld kB)\n",
                "resident memory, 5 s into a 60 s WAV file", most - before,
                QFile(longFile).size() / 1024);
    Pump(0.5);
    return 0;
}
