// Every cue heard, on its second: whole runs of 40 seconds with a beep every 3 seconds in the run
// control bar at the real pacing, with the built-in sounds and with WAV files, while two busy
// threads load the machine; 30 presses of the options window's "Jouer le son
// sélectionné...", and that button playing the sound being edited. The null sink of the test sound
// server is recorded from its monitor and the cues are found in the recording by their onsets,
// placed on the clock the engine paces by.
#include "CueRecording.h"
#include "WindowsFixture.h"
#include "uNavigChrono.h"
#include "uOptionsScreen.h"
#include "uSoundThread.h"
#include "uVarduleApp.h"

#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// How far a cue may be heard from the moment it is due.
constexpr double Tolerance = 0.15;

// Each due time next to the onset heard in the same place, for the failure messages.
QString Timeline(const std::vector<double>& due, const std::vector<double>& heard, double origin)
{
    QString text;
    for (std::size_t i = 0; i < std::max(due.size(), heard.size()); ++i) {
        text += u"\n  "_s;
        text += i < due.size() ? u"due %1 s"_s.arg(due[i] - origin, 0, 'f', 3) : u"-"_s;
        text += i < heard.size() ? u", heard %1 s"_s.arg(heard[i] - origin, 0, 'f', 3)
                                 : u", not heard"_s;
    }
    return text;
}

// Whether every cue due was heard, once, within the tolerance of its time.
bool HeardOnTime(const std::vector<double>& due, const std::vector<double>& heard)
{
    if (due.size() != heard.size())
        return false;
    for (std::size_t i = 0; i < due.size(); ++i) {
        if (std::abs(heard[i] - due[i]) > Tolerance)
            return false;
    }
    return true;
}

} // namespace

class TestSoundCuesE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void wholeRun_data();
    void wholeRun();
    void playButtonPressedThirtyTimes_data();
    void playButtonPressedThirtyTimes();
    void playButtonPlaysTheEditedSound_data();
    void playButtonPlaysTheEditedSound();

private:
    // The settings for the cues of the given kind: built-in sounds, or the WAV files.
    QString SoundSettings(bool files) const;

    QTemporaryDir FFiles;
    QString FBeepFile;
    QString FFinalFile;
};

void TestSoundCuesE2E::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"),
             "needs the test sound server (ctest starts it)");
    // Files as a teacher may have them: a beep in 24-bit stereo at 48 kHz, a final sound in
    // floating point at 44.1 kHz.
    FBeepFile = WriteFile(FFiles.filePath(u"bip.wav"_s), ToneWave({1, 2, 48000, 24}, 660, 0.4));
    FFinalFile = WriteFile(FFiles.filePath(u"fin.wav"_s), ToneWave({3, 1, 44100, 32}, 440, 1.2));
    // Each case changes XDG_CONFIG_HOME: it crashed the test in getenv once under load.
    OpenCueThreadFirst();
}

QString TestSoundCuesE2E::SoundSettings(bool files) const
{
    if (!files)
        return u"TypeBeepSound=0\nTypeFinalSound=0\n"_s;
    return u"TypeBeepSound=1\nIntermediateBeepPath="_s + FBeepFile +
           u"\nTypeFinalSound=1\nFinalBeepPath="_s + FFinalFile + u'\n';
}

void TestSoundCuesE2E::wholeRun_data()
{
    QTest::addColumn<bool>("files");
    QTest::addColumn<double>("beepPitch");
    QTest::addColumn<double>("finalPitch");
    QTest::newRow("built-in sounds") << false << 880.0 << 587.33;
    QTest::newRow("WAV files") << true << 660.0 << 440.0;
}

void TestSoundCuesE2E::wholeRun()
{
    QFETCH(bool, files);
    QFETCH(double, beepPitch);
    QFETCH(double, finalPitch);
    TConfigFixture config(u"TotalTime=40\nInterBeepTime=3\nBeepActive=1\nTypeInc=0\n"_s +
                          SoundSettings(files));
    TNavigChrono bar(RunBarSettingsOf(*Config), nullptr); // at the real pacing
    bar.show();
    TModalWatch<QMessageBox> endOfRun([](QMessageBox* box) { box->accept(); });

    TCueRecorder recorder;
    QVERIFY(recorder.Start());
    std::vector<double> samples;
    double start = 0;
    {
        const TBusyMachine busy;
        start = SteadySeconds();
        QTest::mouseClick(Control<QToolButton>(bar, u"BtnRun"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(endOfRun.Seen() == 1, 50000);
        QTest::qWait(2500); // the final sound plays on
        samples = recorder.Stop();
    }

    // 13 beeps, at 3, 6, ... 39 s, then the final sound at 40 s; nothing else.
    std::vector<double> due;
    for (int k = 3; k < 40; k += 3)
        due.push_back(start + k);
    due.push_back(start + 40);
    std::vector<double> heard = FindOnsets(samples);
    for (double& t : heard)
        t = recorder.SteadyTimeOf(t);
    const QString timeline = Timeline(due, heard, start);
    qInfo().noquote() << u"cues:"_s << timeline; // the figures, passed or not
    QVERIFY2(HeardOnTime(due, heard), qPrintable(timeline));

    // Each is the cue it should be.
    const double origin = recorder.SteadyTimeOf(0);
    for (std::size_t i = 0; i + 1 < heard.size(); ++i) {
        const double at = heard[i] - origin;
        QVERIFY2(ToneShare(samples, at + 0.01, at + 0.2, beepPitch) > 0.5,
                 qPrintable(u"beep %1 is not the beep"_s.arg(i + 1) + timeline));
    }
    const double last = heard.back() - origin;
    QVERIFY2(ToneShare(samples, last + 0.05, last + 1.0, finalPitch) > 0.5,
             qPrintable(u"the final sound is not the final sound"_s + timeline));
}

void TestSoundCuesE2E::playButtonPressedThirtyTimes_data()
{
    QTest::addColumn<bool>("files");
    QTest::newRow("built-in beep") << false;
    QTest::newRow("WAV file beep") << true;
}

void TestSoundCuesE2E::playButtonPressedThirtyTimes()
{
    QFETCH(bool, files);
    TConfigFixture config(SoundSettings(files));
    TOptionsScreen options(*Config, nullptr);
    options.show();
    QTest::mouseClick(Control<QRadioButton>(options, u"rBtnBeepSound"_s), Qt::LeftButton);
    QCOMPARE(options.SoundKind(), TSoundKind::Beep);
    auto* play = Control<QPushButton>(options, u"BtnPlaySound"_s);

    TCueRecorder recorder;
    QVERIFY(recorder.Start());
    std::vector<double> due;
    for (int i = 0; i < 30; ++i) {
        due.push_back(SteadySeconds());
        QTest::mouseClick(play, Qt::LeftButton);
        QTest::qWait(700); // the beep has ended
    }
    QTest::qWait(500);
    const std::vector<double> samples = recorder.Stop();

    std::vector<double> heard = FindOnsets(samples);
    for (double& t : heard)
        t = recorder.SteadyTimeOf(t);
    QVERIFY2(HeardOnTime(due, heard), qPrintable(Timeline(due, heard, due.front())));
}

void TestSoundCuesE2E::playButtonPlaysTheEditedSound_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<double>("pitch"); // of the built-in clip
    QTest::addColumn<double>("from");  // s after the onset, where that pitch is the clip's own
    QTest::addColumn<double>("to");
    QTest::newRow("final sound") << u"rdBtnFinalSound"_s << 587.33 << 0.1 << 1.0;
    QTest::newRow("beep") << u"rBtnBeepSound"_s << 880.0 << 0.01 << 0.1;
    // The chime's last note, the one left to ring.
    QTest::newRow("warning sound") << u"rdBtnWarningSound"_s << 1318.51 << 0.32 << 0.6;
}

void TestSoundCuesE2E::playButtonPlaysTheEditedSound()
{
    QFETCH(QString, radio);
    QFETCH(double, pitch);
    QFETCH(double, from);
    QFETCH(double, to);
    TConfigFixture config;
    TOptionsScreen options(*Config, nullptr);
    options.show();
    QTest::mouseClick(Control<QRadioButton>(options, radio), Qt::LeftButton);

    TCueRecorder recorder;
    QVERIFY(recorder.Start());
    QTest::mouseClick(Control<QPushButton>(options, u"BtnPlaySound"_s), Qt::LeftButton);
    QTest::qWait(2500); // the longest clip, the final sound, to its end
    const std::vector<double> samples = recorder.Stop();
    const std::vector<double> onsets = FindOnsets(samples);
    QCOMPARE(onsets.size(), std::size_t(1));
    const double share = ToneShare(samples, onsets[0] + from, onsets[0] + to, pitch);
    QVERIFY2(share > 0.5, qPrintable(u"%1 Hz: %2"_s.arg(pitch).arg(share)));
}

int main(int argc, char** argv)
{
    // On the test X server when there is one, as the program runs; offscreen otherwise.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TVarduleApp app(argc, argv);
    TestSoundCuesE2E test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_uSoundCuesE2E.moc"
