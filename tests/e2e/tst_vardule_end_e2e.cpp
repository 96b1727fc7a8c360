// The real Vardule on the real X server under openbox, its cues recorded from the test sound
// server and its display read off the screen: a 75-second count-down with a one-minute warning
// and the overtime counted. The warning cue at 15 s and amber digits after it, the final sound at
// 75 s and no box, the time past the end in red, and a minute more giving the class the time left
// again.
#include "CueRecording.h"
#include "ShownTime.h"
#include "VarduleUnderTest.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

constexpr int Total = 75;
constexpr int Warning = 60;
// How far from its second a cue may start: the run's pacing is to the millisecond, the rest is
// the click's delay and the sound server's.
constexpr double CueTolerance = 0.15;

// Waits until `seconds` after the clock's start, taking in the recording meanwhile: a recorder
// left unread would stall, and lose the cues.
void WaitUntil(const QElapsedTimer& clock, double seconds)
{
    const qint64 left = qint64(seconds * 1000) - clock.elapsed();
    if (left > 0)
        QTest::qWait(int(left));
}

const char* ColourName(TDigitColour colour)
{
    switch (colour) {
    case TDigitColour::Lime:
        return "lime";
    case TDigitColour::Amber:
        return "amber";
    case TDigitColour::Red:
        return "red";
    case TDigitColour::None:
        break;
    }
    return "none";
}

} // namespace

class TestVarduleEndE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void warningAndOvertime();
};

void TestVarduleEndE2E::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the test X server (ctest starts it)");
}

void TestVarduleEndE2E::warningAndOvertime()
{
    TVarduleUnderTest vardule;
    QVERIFY(vardule.IsValid());
    QVERIFY(vardule.Store("TotalTime=75\nTypeInc=1\nWarningTime=60\nEndMode=1\nEndFlash=1\n"));
    QVERIFY(vardule.Start());
    const QString main = WaitForWindow(MainTitle);
    QVERIFY(!main.isEmpty());
    const auto [bar, display] = vardule.OpenStopwatch(main);
    QVERIFY2(!bar.isEmpty() && !display.isEmpty(), "the stopwatch did not open");
    const QRect shown = Geometry(display);
    QCOMPARE(ShownSeconds(Shot(shown)), Total);
    QCOMPARE(ShownColour(Shot(shown)), TDigitColour::Lime);

    TCueRecorder recorder;
    QVERIFY2(recorder.Start(), "no recording from the test sound server");
    QElapsedTimer clock;
    Xdotool({u"mousemove"_s, u"--window"_s, bar, QString::number(BtnRun.x()),
             QString::number(BtnRun.y()), u"click"_s, u"1"_s});
    const double runAt = SteadySeconds();
    clock.start();

    // Before the warning time: lime. After it: amber, and the time goes on.
    WaitUntil(clock, Total - Warning - 1.5);
    QImage picture = Shot(shown);
    QCOMPARE(ShownColour(picture), TDigitColour::Lime);
    WaitUntil(clock, Total - Warning + 1.5);
    picture = Shot(shown);
    qInfo("at %lld ms: %d s shown in %s", clock.elapsed(), ShownSeconds(picture),
          ColourName(ShownColour(picture)));
    QCOMPARE(ShownColour(picture), TDigitColour::Amber);
    QVERIFY(qAbs(ShownSeconds(picture) - (Warning - 2)) <= 1);

    // Five seconds past the end: no box, the time past it in red.
    WaitUntil(clock, Total + 5.4);
    picture = Shot(shown);
    qInfo("at %lld ms: %d s shown in %s", clock.elapsed(), ShownSeconds(picture),
          ColourName(ShownColour(picture)));
    QCOMPARE(ShownSeconds(picture), 5);
    QCOMPARE(ShownColour(picture), TDigitColour::Red);
    QVERIFY2(Xdotool({u"search"_s, u"--name"_s, u"^Information$"_s}, TToolFailure::Quiet)
                 .trimmed()
                 .isEmpty(),
             "an end-of-run box opened");

    // A minute more: the class has 55 seconds again, in the warning phase.
    Keys(bar, {u"plus"_s});
    int left = -1;
    TDigitColour colour = TDigitColour::None;
    const bool back = QTest::qWaitFor([&] {
        const QImage now = Shot(shown);
        left = ShownSeconds(now);
        colour = ShownColour(now);
        return colour == TDigitColour::Amber;
    });
    qInfo("'+' at %lld ms: %d s left shown in %s", clock.elapsed(), left, ColourName(colour));
    QVERIFY(back);
    QVERIFY2(left >= Warning - 7 && left <= Warning - 5, qPrintable(QString::number(left)));

    const THeardCues heardCues = CuesHeardAfter(recorder, recorder.Stop(), runAt);
    const std::vector<double>& cues = heardCues.Seconds;
    const QString& heard = heardCues.Text;
    qInfo("cues heard at (s after the click):%s", qPrintable(heard));
    QCOMPARE(cues.size(), size_t(2));
    QVERIFY2(std::abs(cues[0] - (Total - Warning)) <= CueTolerance, qPrintable(heard));
    QVERIFY2(std::abs(cues[1] - Total) <= CueTolerance, qPrintable(heard));

    // The run's settings stay as the teacher set them.
    Click(bar, BtnQuit.x(), BtnQuit.y());
    QVERIFY(WaitUntilGone(bar));
    Keys(WaitForWindow(MainTitle), {u"Escape"_s});
    QCOMPARE(vardule.Finish(), 0);
    const QSettings stored(vardule.KeyFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(u"TotalTime"_s).toInt(), Total);
    QCOMPARE(stored.value(u"WarningTime"_s).toInt(), Warning);
    QCOMPARE(stored.value(u"EndMode"_s).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestVarduleEndE2E)
#include "tst_vardule_end_e2e.moc"
