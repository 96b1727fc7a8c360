// The cues as a listener hears them: played through the real sound server and recorded back
// from the monitor of its null sink ("test"), the way scripts/test sets it up.

#include "TempConfig.h"
#include "uConfig.h"
#include "uSound.h"
#include "uSoundPlayer.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <csignal>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rate = 44100;
constexpr int WindowMs = 10;
constexpr int Window = Rate * WindowMs / 1000;

// Records the null sink's monitor as 16-bit mono samples until Stop.
class TRecorder
{
public:
    bool Start()
    {
        FProcess.start(u"parec"_s, {u"--latency-msec=20"_s, u"-d"_s, u"test.monitor"_s, u"--raw"_s,
                                    u"--format=s16le"_s, u"--rate=44100"_s, u"--channels=1"_s});
        // The monitor streams silence as soon as the recording runs.
        if (!FProcess.waitForStarted(5000) || !FProcess.waitForReadyRead(5000))
            return false;
        QTest::qWait(300);
        return true;
    }

    // Ends the recording with SIGINT, which lets parec write out what it still holds.
    std::vector<double> Stop()
    {
        ::kill(pid_t(FProcess.processId()), SIGINT);
        FProcess.waitForFinished(5000);
        const QByteArray raw = FProcess.readAllStandardOutput();
        std::vector<double> samples(std::size_t(raw.size() / 2));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = qFromLittleEndian<qint16>(raw.constData() + 2 * i) / 32768.0;
        return samples;
    }

    ~TRecorder()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(2000);
        }
    }

private:
    QProcess FProcess;
};

// RMS level of each 10 ms of the recording.
std::vector<double> Levels(const std::vector<double>& samples)
{
    std::vector<double> levels;
    for (std::size_t at = 0; at + Window <= samples.size(); at += Window) {
        double sum = 0;
        for (std::size_t i = at; i < at + Window; ++i)
            sum += samples[i] * samples[i];
        levels.push_back(std::sqrt(sum / Window));
    }
    return levels;
}

// Share of the power between two times at one frequency (Goertzel), 0..1.
double ToneShare(const std::vector<double>& samples, double from, double to, double frequency)
{
    const auto a = std::size_t(from * Rate), b = std::min(samples.size(), std::size_t(to * Rate));
    const double w = 2 * std::numbers::pi * frequency / Rate;
    double s1 = 0, s2 = 0, total = 0;
    for (std::size_t i = a; i < b; ++i) {
        total += samples[i] * samples[i];
        const double s = samples[i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return total > 0 ? (2 * power / double(b - a)) / total : 0;
}

// What a recording holds, in seconds from its start and in fractions of full scale.
struct THeard
{
    double Peak = 0;      // loudest 10 ms
    double Onset = -1;    // first sound, -1 when there is none
    double LoudFor = 0;   // from the onset, time spent at half the peak or more, without a break
    double LastSound = 0; // end of the last 10 ms above 2 % of the peak
    QString Envelope;     // percent of full scale every 50 ms, for the failure messages
};

THeard Hear(const std::vector<double>& samples)
{
    const std::vector<double> levels = Levels(samples);
    THeard heard;
    for (std::size_t i = 0; i < levels.size(); i += 5)
        heard.Envelope += QString::number(qRound(levels[i] * 100)) + u' ';
    for (double l : levels)
        heard.Peak = std::max(heard.Peak, l);
    if (heard.Peak < 0.01)
        return heard;
    std::size_t i = 0;
    while (levels[i] < 0.05 * heard.Peak)
        ++i;
    heard.Onset = i * WindowMs / 1000.0;
    while (i < levels.size() && levels[i] < 0.5 * heard.Peak)
        ++i;
    std::size_t loud = 0;
    while (i + loud < levels.size() && levels[i + loud] >= 0.5 * heard.Peak)
        ++loud;
    heard.LoudFor = loud * WindowMs / 1000.0;
    for (std::size_t j = 0; j < levels.size(); ++j)
        if (levels[j] > 0.02 * heard.Peak)
            heard.LastSound = (j + 1) * WindowMs / 1000.0;
    return heard;
}

QString Describe(const THeard& h)
{
    return u"peak %1, onset %2 s, loud for %3 s, last sound at %4 s; every 50 ms: %5"_s.arg(h.Peak)
        .arg(h.Onset)
        .arg(h.LoudFor)
        .arg(h.LastSound)
        .arg(h.Envelope);
}

// A 16-bit mono WAV file holding a steady tone, with short fades at both ends.
QByteArray ToneWave(double frequency, double seconds)
{
    const int count = int(seconds * Rate);
    QByteArray data(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / Rate;
        const double fade = std::min({1.0, t / 0.01, (seconds - t) / 0.01});
        const auto v =
            qint16(std::lround(16000 * fade * std::sin(2 * std::numbers::pi * frequency * t)));
        qToLittleEndian(v, data.data() + 2 * i);
    }
    QByteArray wav = "RIFF" + QByteArray(4, 0) + "WAVEfmt " + QByteArray(4, 0);
    auto put = [&](auto v, qsizetype at) { qToLittleEndian(v, wav.data() + at); };
    put(quint32(36 + data.size()), 4);
    put(quint32(16), 16);
    wav += QByteArray(16, 0);
    put(quint16(1), 20);
    put(quint16(1), 22);
    put(quint32(Rate), 24);
    put(quint32(Rate * 2), 28);
    put(quint16(2), 32);
    put(quint16(16), 34);
    wav += "data" + QByteArray(4, 0);
    put(quint32(data.size()), 40);
    return wav + data;
}

} // namespace

class TestSoundE2E : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void finalSound();
    void beep();
    void beepCutOffByFinalSound();
    void cueStartsOverWhenPlayedAgain();
    void userFile();
    void missingFileGivesWarning();

private:
    // Records while the cue plays, for the given number of seconds.
    std::vector<double> Record(const std::function<void()>& play, int milliseconds);

    std::unique_ptr<TempConfig> FConfig;
};

void TestSoundE2E::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"),
             "needs the sound server that scripts/test starts (scripts/services.sh)");
    PreloadSoundCues();
    for (const TBuiltInSound sound : {TBuiltInSound::Final, TBuiltInSound::Beep})
        QTRY_VERIFY_WITH_TIMEOUT(SoundPlayer().BuiltInLoaded(sound), 10000);
}

void TestSoundE2E::init()
{
    FConfig = std::make_unique<TempConfig>();
}

void TestSoundE2E::cleanup()
{
    SoundPlayer().Stop();
    FConfig.reset();
}

std::vector<double> TestSoundE2E::Record(const std::function<void()>& play, int milliseconds)
{
    TRecorder recorder;
    if (!recorder.Start())
        return {};
    play();
    QTest::qWait(milliseconds);
    return recorder.Stop();
}

void TestSoundE2E::finalSound()
{
    const auto samples = Record([] { PlayFinalSound(); }, 3000);
    const THeard h = Hear(samples);
    QVERIFY2(h.Onset >= 0, "nothing heard");
    const QString what = Describe(h);
    // Loud for about 1.25 s, then fading to silence by the clip's end (1.856 s), once.
    QVERIFY2(h.LoudFor > 1.1 && h.LoudFor < 1.5, qPrintable(what));
    QVERIFY2(h.LastSound - h.Onset > 1.4 && h.LastSound - h.Onset < 2.0, qPrintable(what));
    QVERIFY2(ToneShare(samples, h.Onset + 0.1, h.Onset + 1.1, 587.33) > 0.5, qPrintable(what));
}

void TestSoundE2E::beep()
{
    const auto samples = Record([] { PlayBeepSound(); }, 1500);
    const THeard h = Hear(samples);
    QVERIFY2(h.Onset >= 0, "nothing heard");
    const QString what = Describe(h);
    // Struck at once, dying away within its 0.523 s.
    QVERIFY2(h.LoudFor < 0.2, qPrintable(what));
    QVERIFY2(h.LastSound - h.Onset > 0.2 && h.LastSound - h.Onset < 0.6, qPrintable(what));
    QVERIFY2(ToneShare(samples, h.Onset, h.Onset + 0.1, 880) > 0.5, qPrintable(what));
}

void TestSoundE2E::beepCutOffByFinalSound()
{
    // The last tick of a run that is a multiple of the beep interval.
    const auto samples = Record(
        [] {
            PlayBeepSound();
            PlayFinalSound();
        },
        3000);
    const THeard h = Hear(samples);
    QVERIFY2(h.Onset >= 0, "nothing heard");
    const QString what = Describe(h);
    QVERIFY2(ToneShare(samples, h.Onset + 0.03, h.Onset + 0.33, 880) < 0.02, qPrintable(what));
    QVERIFY2(ToneShare(samples, h.Onset + 0.03, h.Onset + 0.33, 587.33) > 0.5, qPrintable(what));
    QVERIFY2(h.LoudFor > 1.1 && h.LoudFor < 1.5, qPrintable(what));
}

void TestSoundE2E::cueStartsOverWhenPlayedAgain()
{
    const auto samples = Record(
        [] {
            PlayBeepSound();
            QTest::qWait(300);
            PlayBeepSound();
        },
        1500);
    const THeard h = Hear(samples);
    QVERIFY2(h.Onset >= 0, "nothing heard");
    const std::vector<double> levels = Levels(samples);
    // Left alone, the beep would be down to a twentieth of its peak 0.3 s in; started over,
    // it is loud again.
    double later = 0;
    for (auto i = std::size_t((h.Onset + 0.25) * 100); i < std::size_t((h.Onset + 0.6) * 100); ++i)
        later = std::max(later, levels[i]);
    QVERIFY2(later > 0.6 * h.Peak, qPrintable(Describe(h) + u", later %1"_s.arg(later)));
    QVERIFY2(h.LastSound - h.Onset > 0.5 && h.LastSound - h.Onset < 1.1, qPrintable(Describe(h)));
}

void TestSoundE2E::userFile()
{
    const QString path = FConfig->Home().FilePath(u"la.wav"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ToneWave(440, 0.4));
    file.close();
    Config->TypeBeepSound = 1;
    Config->IntermediateBeepPath = path;

    const auto samples = Record([] { PlayBeepSound(); }, 1500);
    const THeard h = Hear(samples);
    QVERIFY2(h.Onset >= 0, "nothing heard");
    const QString what = Describe(h);
    // All of it, to its last tenth of a second.
    QVERIFY2(h.LoudFor > 0.37 && h.LoudFor < 0.45, qPrintable(what));
    QVERIFY2(ToneShare(samples, h.Onset + 0.05, h.Onset + 0.35, 440) > 0.8, qPrintable(what));
}

void TestSoundE2E::missingFileGivesWarning()
{
    Config->TypeFinalSound = 1;
    Config->FinalBeepPath = FConfig->Home().FilePath(u"parti.wav"_s);
    const auto samples = Record([] { PlayFinalSound(); }, 2000);
    const THeard h = Hear(samples);
    QVERIFY2(h.Onset >= 0, "no warning sound heard");
    // The warning, not the final sound that the settings no longer select.
    QVERIFY2(ToneShare(samples, h.Onset, h.Onset + 0.3, 587.33) < 0.2, qPrintable(Describe(h)));
}

QTEST_MAIN(TestSoundE2E)
#include "tst_uSoundE2E.moc"
