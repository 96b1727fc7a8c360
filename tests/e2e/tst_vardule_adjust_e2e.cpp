// The real Vardule on the real X server under openbox, driven with xdotool: the run's total
// moved from the run bar's keys, a minute less during a count-down and more while paused, the
// time read off the screen, the end of the run timed, the stored total left as the teacher set
// it.
#include "DesktopTool.h"
#include "ShownTime.h"
#include "VarduleUnderTest.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <memory>

namespace {

constexpr int Minute = 60;
// How far from the expected moment the end of a run may be seen: the run's own pacing is to the
// millisecond, the rest is the click's and the window search's delay.
constexpr qint64 EndToleranceMs = 300;
// The longest the digits flash at the end of a run.
constexpr qint64 EndFlashMs = 3000;

} // namespace

class TestVarduleAdjustE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aMinuteLessDuringACountDown();
    void moreWhilePaused();

private:
    // Starts Vardule on settings stored as INI lines of the [General] section and opens the
    // stopwatch; the run bar and the display.
    QPair<QString, QString> OpenStopwatch(const QByteArray& settings);
    // Closes the stopwatch and the program; the total stored then.
    int QuitAndStoredTotal(const QString& bar);

    std::unique_ptr<TVarduleUnderTest> FVardule;
};

void TestVarduleAdjustE2E::init()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the test X server (ctest starts it)");
    FVardule = std::make_unique<TVarduleUnderTest>();
    QVERIFY(FVardule->IsValid());
}

void TestVarduleAdjustE2E::cleanup()
{
    FVardule.reset();
}

QPair<QString, QString> TestVarduleAdjustE2E::OpenStopwatch(const QByteArray& settings)
{
    if (!FVardule->Store(settings) || !FVardule->Start())
        return {};
    const QString main = WaitForWindow(MainTitle);
    if (main.isEmpty())
        return {};
    return FVardule->OpenStopwatch(main);
}

int TestVarduleAdjustE2E::QuitAndStoredTotal(const QString& bar)
{
    Click(bar, BtnQuit.x(), BtnQuit.y());
    if (!WaitUntilGone(bar))
        return -1;
    Keys(WaitForWindow(MainTitle), {u"Escape"_s});
    if (FVardule->Finish() != 0)
        return -1;
    const QSettings stored(FVardule->KeyFile(), QSettings::IniFormat);
    return stored.value(u"TotalTime"_s).toInt();
}

// A count-down of 2 minutes, a minute less 5 s after Run: the display shows 55 s left at once
// and the run ends a minute after Run, the moved total held for this run only.
void TestVarduleAdjustE2E::aMinuteLessDuringACountDown()
{
    const auto [bar, display] = OpenStopwatch("TotalTime=120\nTypeInc=1\n");
    QVERIFY2(!bar.isEmpty() && !display.isEmpty(), "the stopwatch did not open");
    const QRect shown = Geometry(display);
    QCOMPARE(ShownSeconds(Shot(shown)), 2 * Minute);

    // The clock starts as the click's xdotool returns, right after the click.
    QElapsedTimer clock;
    Xdotool({u"mousemove"_s, u"--window"_s, bar, QString::number(BtnRun.x()),
             QString::number(BtnRun.y()), u"click"_s, u"1"_s});
    clock.start();
    // Five seconds of the run.
    QThread::msleep(quint64(std::max<qint64>(0, 5000 - clock.elapsed())));
    Keys(bar, {u"minus"_s});
    const qint64 keyAt = clock.elapsed();
    // The minute goes from the display at once, as the program reads the key.
    int left = -1;
    qint64 readAt = -1;
    const bool moved = QTest::qWaitFor([&] {
        left = ShownSeconds(Shot(shown));
        readAt = clock.elapsed();
        return left >= 0 && left <= Minute;
    });
    qInfo("'-' at %lld ms; %d s left shown, read by %lld ms", keyAt, left, readAt);
    QVERIFY2(moved, qPrintable(u"still %1 s left shown at %2 ms"_s.arg(left).arg(readAt)));
    // 2 min less the 5 or 6 seconds run, less the minute; the reading takes under a second.
    const int expectedLeft = 2 * Minute - Minute - int(readAt / 1000);
    QVERIFY2(left >= expectedLeft - 1 && left <= expectedLeft + 1,
             qPrintable(u"%1 s left shown at %2 ms"_s.arg(left).arg(readAt)));

    // The end box takes the keyboard as it opens: xprop, watching the active window, tells of
    // it the moment it does, where a search would add its own delay on a busy machine.
    QProcess watch;
    watch.start(u"xprop"_s, {u"-spy"_s, u"-root"_s, u"_NET_ACTIVE_WINDOW"_s});
    QVERIFY(watch.waitForStarted());
    const auto stopWatch = qScopeGuard([&watch] {
        watch.kill();
        watch.waitForFinished();
    });
    QString box;
    qint64 endAt = -1;
    const QRegularExpression activeId(u"# (0x[0-9a-f]+)"_s);
    while (box.isEmpty() && clock.elapsed() < 2 * Minute * 1000) {
        if (!watch.waitForReadyRead(1000))
            continue;
        const qint64 at = clock.elapsed();
        while (watch.canReadLine()) {
            const QRegularExpressionMatch id =
                activeId.match(QString::fromLatin1(watch.readLine()));
            if (!id.hasMatch())
                continue;
            // xdotool takes decimal window numbers.
            const QString window = QString::number(id.captured(1).toULongLong(nullptr, 16));
            if (Title(window) == u"Information"_s) {
                box = window;
                endAt = at;
            }
        }
    }
    QVERIFY2(!box.isEmpty(), "no end-of-run box");
    qInfo("end of run box after %lld ms", endAt);
    QVERIFY2(qAbs(endAt - Minute * 1000) <= EndToleranceMs,
             qPrintable(u"the end came after %1 ms"_s.arg(endAt)));
    // Once the end's flash (on by default, three seconds at most) is over, the end stays shown.
    QThread::msleep(quint64(std::max<qint64>(0, endAt + EndFlashMs - clock.elapsed())));
    QCOMPARE(ShownSeconds(Shot(shown)), 0);

    // After OK the configured run is ready again.
    Keys(box, {u"Return"_s});
    QVERIFY(WaitUntilGone(box));
    QTRY_COMPARE(ShownSeconds(Shot(shown)), 2 * Minute);
    QCOMPARE(QuitAndStoredTotal(bar), 2 * Minute);
}

// Paused, + gives a minute more and Shift with the keypad's + five; the time stands still.
void TestVarduleAdjustE2E::moreWhilePaused()
{
    const auto [bar, display] = OpenStopwatch("TotalTime=120\nTypeInc=1\n");
    QVERIFY2(!bar.isEmpty() && !display.isEmpty(), "the stopwatch did not open");
    const QRect shown = Geometry(display);

    Click(bar, BtnRun.x(), BtnRun.y());
    QThread::msleep(2500); // two seconds of the run and more
    Keys(bar, {u"space"_s});
    // Longer than a second of the run: a display that still ran would show another time when
    // the keys below move the total.
    QThread::msleep(1200);
    const int paused = ShownSeconds(Shot(shown));
    QVERIFY2(paused >= 2 * Minute - 4 && paused <= 2 * Minute - 1,
             qPrintable(QString::number(paused)));

    Keys(bar, {u"plus"_s});
    QTRY_COMPARE(ShownSeconds(Shot(shown)), paused + Minute);
    Keys(bar, {u"shift+KP_Add"_s});
    QTRY_COMPARE(ShownSeconds(Shot(shown)), paused + 6 * Minute);
    Keys(bar, {u"KP_Subtract"_s});
    QTRY_COMPARE(ShownSeconds(Shot(shown)), paused + 5 * Minute);
    // Paused, the time stands: over more than a second only the moves changed it.
    QThread::msleep(1200);
    QCOMPARE(ShownSeconds(Shot(shown)), paused + 5 * Minute);

    // Run again: the count goes on from the moved time.
    Keys(bar, {u"space"_s});
    QThread::msleep(2500); // two seconds of the run and more
    const int running = ShownSeconds(Shot(shown));
    QVERIFY2(running >= paused + 5 * Minute - 3 && running < paused + 5 * Minute,
             qPrintable(QString::number(running)));
    QCOMPARE(QuitAndStoredTotal(bar), 2 * Minute);
}

QTEST_GUILESS_MAIN(TestVarduleAdjustE2E)
#include "tst_vardule_adjust_e2e.moc"
