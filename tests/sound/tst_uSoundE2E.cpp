// The cues as a listener hears them: played through the real sound server and recorded back
// from the monitor of its null sink ("test"), the way scripts/test sets it up.

#include "CueRecording.h"
#include "uCuePlayer.h"
#include "uSoundThread.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <cmath>
#include <functional>
#include <numbers>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TWaveLayout)

namespace {

constexpr int WindowMs = 10;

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
    void warningChime();
    void beepCutOffByFinalSound();
    void cueStartsOverWhenPlayedAgain();
    void longCueGoesOnAfterAStall();
    void everyLayoutPlayedWhole_data();
    void everyLayoutPlayedWhole();
    void cuesInARowRecordedWhole();
    void streamedFilePlayedWhole();
    void voiceInTheCentreAtTheUsualLevel();
    void unplayableFileGivesTheWarning_data();
    void unplayableFileGivesTheWarning();

private:
    // Records while the cue plays, for the given number of seconds.
    std::vector<double> Record(const std::function<void()>& play, int milliseconds);

    std::unique_ptr<QTemporaryDir> FDir; // the test's sound files
};

void TestSoundE2E::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"),
             "needs the sound server that scripts/test starts (scripts/services.sh)");
    PreloadSoundCues();
    SoundThread().WaitUntilOpen(); // the clips loaded and the sound server reached
}

void TestSoundE2E::init()
{
    FDir = std::make_unique<QTemporaryDir>();
}

void TestSoundE2E::cleanup()
{
    SoundThread().Stop();
    FDir.reset();
}

std::vector<double> TestSoundE2E::Record(const std::function<void()>& play, int milliseconds)
{
    TCueRecorder recorder;
    if (!recorder.Start())
        return {};
    play();
    QTest::qWait(milliseconds); // the length of the recording
    return recorder.Stop();
}

void TestSoundE2E::finalSound()
{
    const auto samples = Record([] { PlayFinalSound(0, QString()); }, 3000);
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
    const auto samples = Record([] { PlayBeepSound(0, QString()); }, 1500);
    const THeard h = Hear(samples);
    QVERIFY2(h.Onset >= 0, "nothing heard");
    const QString what = Describe(h);
    // Struck at once, dying away within its 0.523 s.
    QVERIFY2(h.LoudFor < 0.2, qPrintable(what));
    QVERIFY2(h.LastSound - h.Onset > 0.2 && h.LastSound - h.Onset < 0.6, qPrintable(what));
    QVERIFY2(ToneShare(samples, h.Onset, h.Onset + 0.1, 880) > 0.5, qPrintable(what));
}

void TestSoundE2E::warningChime()
{
    const auto samples = Record([] { PlayWarningSound(0, QString()); }, 2000);
    const THeard h = Hear(samples);
    QVERIFY2(h.Onset >= 0, "nothing heard");
    const QString what = Describe(h);
    // One chime of under a second, heard once, rising G, C, E: neither the beep's A nor the
    // final sound's D.
    QVERIFY2(h.LastSound - h.Onset > 0.6 && h.LastSound - h.Onset < 1.1, qPrintable(what));
    QVERIFY2(FindOnsets(samples).size() == 1, qPrintable(what));
    QVERIFY2(ToneShare(samples, h.Onset + 0.02, h.Onset + 0.13, 783.99) > 0.5, qPrintable(what));
    QVERIFY2(ToneShare(samples, h.Onset + 0.17, h.Onset + 0.28, 1046.50) > 0.5, qPrintable(what));
    QVERIFY2(ToneShare(samples, h.Onset + 0.32, h.Onset + 0.6, 1318.51) > 0.5, qPrintable(what));
    for (const double other : {587.33, 880.0})
        QVERIFY2(ToneShare(samples, h.Onset, h.Onset + 0.8, other) < 0.05, qPrintable(what));
}

void TestSoundE2E::beepCutOffByFinalSound()
{
    // The last tick of a run that is a multiple of the beep interval.
    const auto samples = Record(
        [] {
            PlayBeepSound(0, QString());
            PlayFinalSound(0, QString());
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
            PlayBeepSound(0, QString());
            QTest::qWait(300); // the beep is well under way when it starts over
            PlayBeepSound(0, QString());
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

void TestSoundE2E::longCueGoesOnAfterAStall()
{
    // The thread that feeds a cue of 4 s is held up for longer than the sound queued at the
    // server: the server runs dry for a moment, and the cue goes on to its end.
    const QString path = FDir->filePath(u"long.wav"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ToneWave({1, 1, 44100, 16}, 440, 4.0));
    file.close();

    TCuePlayer player; // on this thread, which the test holds up
    TCueRecorder recorder;
    QVERIFY(recorder.Start());
    player.PlaySetting(1, path, TBuiltInSound::Final);
    QTest::qWait(500);    // the cue plays, the server's queue filled
    QThread::msleep(600); // the thread that feeds it held up longer than that queue lasts
    QTest::qWait(5000);   // the rest of the cue, and more
    const THeard h = Hear(recorder.Stop());
    QVERIFY2(h.Onset >= 0, "nothing heard");
    QVERIFY2(h.LastSound - h.Onset > 3.9 && h.LastSound - h.Onset < 5.0, qPrintable(Describe(h)));
}

void TestSoundE2E::everyLayoutPlayedWhole_data()
{
    QTest::addColumn<TWaveLayout>("layout");

    QTest::newRow("8-bit mono, 8 kHz") << TWaveLayout{1, 1, 8000, 8};
    QTest::newRow("8-bit stereo, 11.025 kHz") << TWaveLayout{1, 2, 11025, 8};
    QTest::newRow("16-bit mono, 22.05 kHz") << TWaveLayout{1, 1, 22050, 16};
    QTest::newRow("16-bit stereo, 44.1 kHz") << TWaveLayout{1, 2, 44100, 16};
    QTest::newRow("24-bit mono, 48 kHz") << TWaveLayout{1, 1, 48000, 24};
    QTest::newRow("24-bit stereo, 96 kHz") << TWaveLayout{1, 2, 96000, 24};
    QTest::newRow("32-bit mono, 88.2 kHz") << TWaveLayout{1, 1, 88200, 32};
    QTest::newRow("32-bit stereo, 192 kHz") << TWaveLayout{1, 2, 192000, 32};
    QTest::newRow("float mono, 44.1 kHz") << TWaveLayout{3, 1, 44100, 32};
    QTest::newRow("float stereo, 192 kHz") << TWaveLayout{3, 2, 192000, 32};
    QTest::newRow("double mono, 48 kHz") << TWaveLayout{3, 1, 48000, 64};
    QTest::newRow("24 bits in 32, extensible stereo, 48 kHz")
        << TWaveLayout{1, 2, 48000, 24, 32, true};
    QTest::newRow("float extensible, 6 channels, 48 kHz") << TWaveLayout{3, 6, 48000, 32, 0, true};
}

void TestSoundE2E::everyLayoutPlayedWhole()
{
    QFETCH(TWaveLayout, layout);
    const QString path = FDir->filePath(u"la.wav"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ToneWave(layout, 440, 0.5));
    file.close();
    const auto samples = Record([&path] { PlayBeepSound(1, path); }, 1500);
    const THeard h = Hear(samples);
    QVERIFY2(h.Onset >= 0, "nothing heard");
    const QString what = Describe(h);
    // All of it, to its last hundredth of a second, once, and at its pitch.
    QVERIFY2(h.Peak > 0.25, qPrintable(what));
    QVERIFY2(h.LoudFor > 0.46 && h.LoudFor < 0.54, qPrintable(what));
    QVERIFY2(h.LastSound - h.Onset > 0.47 && h.LastSound - h.Onset < 0.56, qPrintable(what));
    QVERIFY2(ToneShare(samples, h.Onset + 0.05, h.Onset + 0.45, 440) > 0.8, qPrintable(what));
}

void TestSoundE2E::cuesInARowRecordedWhole()
{
    // Each cue is a new stream on the test sound server, here while another program plays
    // (silence, with the usual large buffer): the null sink must not rewind over the start of
    // the new stream, or the recording (not the sound card) loses up to 0.35 s of every cue.
    QProcess other;
    other.start(u"pacat"_s, {u"--raw"_s, u"--format=s16le"_s, u"--rate=44100"_s, u"--channels=1"_s,
                             u"/dev/zero"_s});
    QVERIFY(other.waitForStarted());
    const auto stopOther = qScopeGuard([&other] {
        other.kill();
        other.waitForFinished();
    });
    // Playing once the server has its stream.
    QTRY_VERIFY([] {
        QProcess pactl;
        pactl.start(u"pactl"_s, {u"list"_s, u"short"_s, u"sink-inputs"_s});
        return pactl.waitForFinished() && !pactl.readAllStandardOutput().trimmed().isEmpty();
    }());
    constexpr int Cues = 5;
    constexpr double Seconds = 0.4;
    const QString path =
        WriteFile(FDir->filePath(u"court.wav"_s), ToneWave({1, 1, 44100, 16}, 660, Seconds));
    TCueRecorder recorder;
    QVERIFY(recorder.Start(0));
    for (int i = 0; i < Cues; ++i) {
        PlayBeepSound(1, path);
        QTest::qWait(900); // the cues' spacing
    }
    QTest::qWait(600); // the last cue to its end
    const std::vector<double> samples = recorder.Stop();
    const std::vector<double> onsets = FindOnsets(samples);
    const std::vector<double> levels = Levels(samples);
    QString heard;
    for (const double onset : onsets) {
        // 10 ms windows at a third of the tone's level or more, in the 0.6 s after its onset.
        int loud = 0;
        for (auto i = std::size_t(onset * 100); i < std::size_t((onset + 0.6) * 100); ++i)
            loud += i < levels.size() && levels[i] > 0.5 / std::numbers::sqrt2 / 3;
        heard += u"%1 s: %2 s; "_s.arg(onset, 0, 'f', 2).arg(loud / 100.0);
        QVERIFY2(loud >= 37 && loud <= 42, qPrintable(heard));
    }
    QVERIFY2(onsets.size() == Cues, qPrintable(heard));
}

void TestSoundE2E::streamedFilePlayedWhole()
{
    // Written to a pipe, as ffmpeg and sox do: no sizes in the header.
    QByteArray wav = ToneWave({1, 1, 44100, 16}, 440, 0.5);
    qToLittleEndian(quint32(0xFFFFFFFF), wav.data() + 4);
    qToLittleEndian(quint32(0xFFFFFFFF), wav.data() + 40);
    const QString path = WriteFile(FDir->filePath(u"flux.wav"_s), wav);
    const auto samples = Record([&path] { PlayBeepSound(1, path); }, 1500);
    const THeard h = Hear(samples);
    QVERIFY2(h.Onset >= 0, "nothing heard");
    QVERIFY2(h.LoudFor > 0.46 && h.LoudFor < 0.54, qPrintable(Describe(h)));
    QVERIFY2(ToneShare(samples, h.Onset + 0.05, h.Onset + 0.45, 440) > 0.8,
             qPrintable(Describe(h)));
}

void TestSoundE2E::voiceInTheCentreAtTheUsualLevel()
{
    // A 5.1 file with its voice in the centre: heard on each side at -3 dB, as the stereo
    // downmix has it, against the same voice in a mono file.
    const QByteArray mono = ToneWave({1, 1, 48000, 16}, 440, 0.5, 0.5);
    const QString monoPath = WriteFile(FDir->filePath(u"mono.wav"_s), mono);
    QByteArray surround = ToneWave({1, 6, 48000, 16}, 440, 0.5, 0.5);
    for (qsizetype at = 44; at + 12 <= surround.size(); at += 12)
        for (const int channel : {0, 1, 3, 4, 5}) // all but the centre silent
            qToLittleEndian(qint16(0), surround.data() + at + 2 * channel);
    const QString surroundPath = WriteFile(FDir->filePath(u"centre.wav"_s), surround);
    const THeard single = Hear(Record([&] { PlayBeepSound(1, monoPath); }, 1200));
    const THeard centre = Hear(Record([&] { PlayBeepSound(1, surroundPath); }, 1200));
    QVERIFY2(single.Onset >= 0 && centre.Onset >= 0, "nothing heard");
    // The recording is mono, the mean of both sides.
    const double db = 20 * std::log10(centre.Peak / single.Peak);
    QVERIFY2(std::abs(db + 3) < 0.5, qPrintable(u"%1 dB; "_s.arg(db) + Describe(centre)));
}

void TestSoundE2E::unplayableFileGivesTheWarning_data()
{
    QTest::addColumn<QByteArray>("wav");   // empty: no file at all
    QTest::addColumn<bool>("warningTime"); // played as the warning time's cue, not the final one

    auto header = [](quint16 channels, quint32 rate) {
        QByteArray wav = ToneWave({1, 1, 8000, 16}, 587.33, 0.5);
        qToLittleEndian(channels, wav.data() + 22);
        qToLittleEndian(rate, wav.data() + 24);
        return wav;
    };
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("16-bit at 2 Hz") << header(1, 2) << false;
    QTest::newRow("4,294,967,295 Hz") << header(1, 0xFFFFFFFF) << false;
    QTest::newRow("32,767 channels") << header(32767, 8000) << false;
    QTest::newRow("warning time, missing file") << QByteArray() << true;
    QTest::newRow("warning time, 16-bit at 2 Hz") << header(1, 2) << true;
}

void TestSoundE2E::unplayableFileGivesTheWarning()
{
    QFETCH(QByteArray, wav);
    QFETCH(bool, warningTime);
    const QString path = FDir->filePath(u"parti.wav"_s);
    if (!wav.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(wav);
    }
    const auto samples = Record(
        [&path, warningTime] {
            if (warningTime)
                PlayWarningSound(1, path);
            else
                PlayFinalSound(1, path);
        },
        2000);
    const THeard h = Hear(samples);
    QVERIFY2(h.Onset >= 0, "no warning sound heard");
    // The desktop's warning, not the file's tone nor the built-in clip that the settings no
    // longer select.
    QVERIFY2(ToneShare(samples, h.Onset, h.Onset + 0.3, 587.33) < 0.2, qPrintable(Describe(h)));
    if (warningTime)
        QVERIFY2(ToneShare(samples, h.Onset, h.Onset + 0.13, 783.99) < 0.2,
                 qPrintable(Describe(h)));
    // The player goes on with the next cue.
    const THeard next = Hear(Record([] { PlayBeepSound(0, QString()); }, 1000));
    QVERIFY2(next.Onset >= 0, "the next cue is not heard");
}

QTEST_MAIN(TestSoundE2E)
#include "tst_uSoundE2E.moc"
