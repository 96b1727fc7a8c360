#include "EngineTestSupport.h"
#include "uThreadContainer.h"

#include <QTest>
#include <memory>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::function<void(TMainThread&, TChronoLog&)>)

namespace {
// Whole runs take milliseconds at this pacing; the long ones a few seconds.
const TPacing Fast = TPacing::Scaled(4000);
constexpr int LongWait = 120000;

QStringList Batches(std::initializer_list<QStringList> batches)
{
    QStringList all;
    for (const QStringList& batch : batches)
        all << batch;
    return all;
}

QString Shown(quint32 seconds)
{
    return u"%1:%2:%3"_s.arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

// What a run whose total moved showed, replayed from the log.
struct TRunSeen
{
    quint32 Total = 0;   // the last total the display was sent (the run's own at first)
    quint32 EndTick = 0; // the tick that brought the final sound; 0: none
    QList<quint32> Beeps;
};

// Applies every message to a model of the display and checks, after each batch (a tick's, or a
// move of the total's), that it shows the last tick's time under the latest total: the time
// left moves with the total at once and is never left stale by the tens the notifier skips.
void Replay(const TChronoLog& log, const TRunSettings& run, TRunSeen& seen)
{
    const bool down = run.Direction == TCountDirection::Down;
    seen = {run.Total, 0, {}};
    quint32 tick = 0;
    QString shown = Shown(down ? run.Total : 0);
    const QStringList texts = log.Texts();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        const QString context = u"message %1: %2"_s.arg(i).arg(text);
        if (text.startsWith(u"progress "_s)) {
            const quint32 next = text.mid(9).toUInt();
            QVERIFY2(next == tick + 1, qPrintable(context));
            tick = next;
        } else if (text.startsWith(u"total "_s)) {
            seen.Total = text.mid(6).toUInt();
        } else if (text.startsWith(u"digit "_s)) {
            const int index = text.mid(6, 1).toInt();
            const int value = text.mid(8).toInt();
            QVERIFY2(index >= 0 && index <= 5 && value >= 0 && value <= 9, qPrintable(context));
            shown[index + index / 2] = QChar(u'0' + value);
        } else if (text == u"beep"_s) {
            seen.Beeps << tick;
        } else if (text == u"final sound"_s) {
            QVERIFY2(tick == seen.Total && seen.EndTick == 0, qPrintable(context));
            seen.EndTick = tick;
        } else {
            QVERIFY2(text == u"finished"_s && seen.EndTick == tick, qPrintable(context));
        }
        const bool endOfBatch = i + 1 == texts.size() || texts[i + 1].startsWith(u"progress "_s) ||
                                texts[i + 1].startsWith(u"total "_s);
        if (endOfBatch) {
            QVERIFY2(!down || seen.Total >= tick, qPrintable(context));
            QCOMPARE(shown, Shown(down ? seen.Total - tick : tick));
        }
    }
}

// The ticks up to `end` on which beeps of `interval` fall: their rhythm is the run's start's.
QList<quint32> BeepTicks(quint32 interval, quint32 end)
{
    QList<quint32> ticks;
    for (quint32 tick = interval; interval != 0 && tick <= end; tick += interval)
        ticks << tick;
    return ticks;
}
} // namespace

class TestThreadContainer : public QObject
{
    Q_OBJECT

private slots:
    void wholeRun_data();
    void wholeRun();
    void batchOfTick_data();
    void batchOfTick();
    void displayFollowsTheCount_data();
    void displayFollowsTheCount();
    void beepsSwitchedDuringRun_data();
    void beepsSwitchedDuringRun();
    void pausesPostNothingAndKeepTheRun();
    void destructionPostsNothingMore_data();
    void destructionPostsNothingMore();
    void realPacingSpacesBatchesBySeconds();
    void realPacingPauseContinuesThePass();
    void totalMovedWhilePaused_data();
    void totalMovedWhilePaused();
    void totalMovedWhileRunning_data();
    void totalMovedWhileRunning();
    void warningAndOvertime();
};

void TestThreadContainer::wholeRun_data()
{
    QTest::addColumn<qint32>("typeInc");
    QTest::addColumn<quint32>("total");
    QTest::addColumn<quint32>("interval");
    QTest::addColumn<bool>("beeps");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("down from 3 s, interval 1, beeps on")
        << 1 << 3u << 1u << true
        << Batches({{u"progress 1"_s, u"digit 5=2"_s, u"beep"_s},
                    {u"progress 2"_s, u"digit 5=1"_s, u"beep"_s},
                    {u"progress 3"_s, u"digit 5=0"_s, u"beep"_s, u"final sound"_s, u"finished"_s}});
    QTest::newRow("down from 3 s, interval 1, beeps off")
        << 1 << 3u << 1u << false
        << Batches({{u"progress 1"_s, u"digit 5=2"_s},
                    {u"progress 2"_s, u"digit 5=1"_s},
                    {u"progress 3"_s, u"digit 5=0"_s, u"final sound"_s, u"finished"_s}});
    QTest::newRow("up to 3 s, interval equal to the total")
        << 0 << 3u << 3u << true
        << Batches({{u"progress 1"_s, u"digit 5=1"_s},
                    {u"progress 2"_s, u"digit 5=2"_s},
                    {u"progress 3"_s, u"digit 5=3"_s, u"beep"_s, u"final sound"_s, u"finished"_s}});
    QTest::newRow("up to 3 s, interval greater than the total")
        << 0 << 3u << 5u << true
        << Batches({{u"progress 1"_s, u"digit 5=1"_s},
                    {u"progress 2"_s, u"digit 5=2"_s},
                    {u"progress 3"_s, u"digit 5=3"_s, u"final sound"_s, u"finished"_s}});
    QTest::newRow("up to 2 s, interval 0 with beeps on")
        << 0 << 2u << 0u << true
        << Batches({{u"progress 1"_s, u"digit 5=1"_s},
                    {u"progress 2"_s, u"digit 5=2"_s, u"final sound"_s, u"finished"_s}});
    QTest::newRow("up to 1 s") << 0 << 1u << 1u << false
                               << QStringList{u"progress 1"_s, u"digit 5=1"_s, u"final sound"_s,
                                              u"finished"_s};
    QTest::newRow("down from 1 s")
        << 1 << 1u << 1u << true
        << QStringList{u"progress 1"_s, u"digit 5=0"_s, u"beep"_s, u"final sound"_s, u"finished"_s};
    QTest::newRow("down from 0 s ends at its first tick")
        << 1 << 0u << 0u << true
        << QStringList{u"progress 1"_s, u"digit 5=0"_s, u"final sound"_s, u"finished"_s};
    // The seconds' tens digit is posted only when it changes: 1 stays from 12 to 10.
    QTest::newRow("down from 12 s, interval 5, beeps on")
        << 1 << 12u << 5u << true
        << Batches({{u"progress 1"_s, u"digit 5=1"_s},
                    {u"progress 2"_s, u"digit 5=0"_s},
                    {u"progress 3"_s, u"digit 5=9"_s, u"digit 4=0"_s},
                    {u"progress 4"_s, u"digit 5=8"_s},
                    {u"progress 5"_s, u"digit 5=7"_s, u"beep"_s},
                    {u"progress 6"_s, u"digit 5=6"_s},
                    {u"progress 7"_s, u"digit 5=5"_s},
                    {u"progress 8"_s, u"digit 5=4"_s},
                    {u"progress 9"_s, u"digit 5=3"_s},
                    {u"progress 10"_s, u"digit 5=2"_s, u"beep"_s},
                    {u"progress 11"_s, u"digit 5=1"_s},
                    {u"progress 12"_s, u"digit 5=0"_s, u"final sound"_s, u"finished"_s}});
}

void TestThreadContainer::wholeRun()
{
    QFETCH(qint32, typeInc);
    QFETCH(quint32, total);
    QFETCH(quint32, interval);
    QFETCH(bool, beeps);
    QFETCH(QStringList, expected);

    const TRunSettings run = RunOf(typeInc, total, interval, beeps);
    TChronoLog log;
    auto engine = std::make_unique<TMainThread>(&log.Bar, &log.Display, run, Fast);
    engine->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(log.Has(u"finished"_s), LongWait);
    QVERIFY(engine->WaitFor(5s));
    // Gone, the engine has posted all it ever will: a message after the end would be here.
    engine.reset();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(log.Texts(), expected);
}

void TestThreadContainer::batchOfTick_data()
{
    QTest::addColumn<qint32>("typeInc");
    QTest::addColumn<quint32>("total");
    QTest::addColumn<quint32>("interval");
    QTest::addColumn<quint32>("tick");
    QTest::addColumn<QStringList>("expected");

    // A count-up with a total of 0 runs on without end, as a plain stopwatch.
    QTest::newRow("up, tick 60") << 0 << 0u << 0u << 60u
                                 << QStringList{u"progress 60"_s, u"digit 5=0"_s, u"digit 4=0"_s,
                                                u"digit 3=1"_s};
    QTest::newRow("up, tick 600") << 0 << 0u << 0u << 600u
                                  << QStringList{u"progress 600"_s, u"digit 5=0"_s, u"digit 4=0"_s,
                                                 u"digit 3=0"_s, u"digit 2=1"_s};
    QTest::newRow("up, tick 3600")
        << 0 << 0u << 0u << 3600u
        << QStringList{u"progress 3600"_s, u"digit 5=0"_s, u"digit 4=0"_s,
                       u"digit 3=0"_s,     u"digit 2=0"_s, u"digit 1=1"_s};
    QTest::newRow("up, first tick")
        << 0 << 3600u << 0u << 1u << QStringList{u"progress 1"_s, u"digit 5=1"_s};
    QTest::newRow("down from 01:00:00, tick 1")
        << 1 << 3600u << 0u << 1u << QStringList{u"progress 1"_s, u"digit 5=9"_s, u"digit 4=5"_s,
                                                 u"digit 3=9"_s,  u"digit 2=5"_s, u"digit 1=0"_s};
    QTest::newRow("down from 01:00:00, tick 2")
        << 1 << 3600u << 0u << 2u << QStringList{u"progress 2"_s, u"digit 5=8"_s};
    QTest::newRow("down from 00:05:10, tick 1")
        << 1 << 310u << 0u << 1u << QStringList{u"progress 1"_s, u"digit 5=9"_s, u"digit 4=0"_s};
    QTest::newRow("down from 00:10:00, tick 1")
        << 1 << 600u << 0u << 1u
        << QStringList{u"progress 1"_s, u"digit 5=9"_s, u"digit 4=5"_s, u"digit 3=9"_s,
                       u"digit 2=0"_s};
    QTest::newRow("down from 10:00:00, tick 1")
        << 1 << 36000u << 0u << 1u
        << QStringList{u"progress 1"_s, u"digit 5=9"_s, u"digit 4=5"_s, u"digit 3=9"_s,
                       u"digit 2=5"_s,  u"digit 1=9"_s, u"digit 0=0"_s};
    QTest::newRow("down from 00:00:30, interval 10, final tick")
        << 1 << 30u << 10u << 30u
        << QStringList{u"progress 30"_s, u"digit 5=0"_s, u"beep"_s, u"final sound"_s,
                       u"finished"_s};
}

void TestThreadContainer::batchOfTick()
{
    QFETCH(qint32, typeInc);
    QFETCH(quint32, total);
    QFETCH(quint32, interval);
    QFETCH(quint32, tick);
    QFETCH(QStringList, expected);

    const TRunSettings run = RunOf(typeInc, total, interval, true);
    TChronoLog log;
    {
        TMainThread engine(&log.Bar, &log.Display, run, Fast);
        engine.Resume();
        QTRY_VERIFY_WITH_TIMEOUT(log.Has(u"progress "_s + QString::number(tick + 1)) ||
                                     log.Has(u"finished"_s),
                                 LongWait);
    }
    QCoreApplication::sendPostedEvents();
    QCOMPARE(log.Batch(tick), expected);
}

void TestThreadContainer::displayFollowsTheCount_data()
{
    QTest::addColumn<qint32>("typeInc");
    QTest::addColumn<quint32>("total");

    QTest::newRow("up to 01:01:41") << 0 << 3701u;
    QTest::newRow("down from 01:01:41") << 1 << 3701u;
    QTest::newRow("down from 00:59:59") << 1 << 3599u;
}

// Applies every digit to a model of the display and checks, after each batch, that it shows
// the count: the tens cache never leaves a stale digit and never posts one out of 0..9.
void TestThreadContainer::displayFollowsTheCount()
{
    QFETCH(qint32, typeInc);
    QFETCH(quint32, total);

    const TRunSettings run = RunOf(typeInc, total, 0, false);
    TChronoLog log;
    TMainThread engine(&log.Bar, &log.Display, run, Fast);
    engine.Resume();
    QTRY_VERIFY_WITH_TIMEOUT(log.Has(u"finished"_s), LongWait);
    QVERIFY(engine.WaitFor(5s));

    QString shown = Shown(typeInc == 0 ? 0 : total);
    quint32 tick = 0;
    const QStringList texts = log.Texts();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        if (text.startsWith(u"progress "_s)) {
            QCOMPARE(text, u"progress "_s + QString::number(++tick));
        } else if (text.startsWith(u"digit "_s)) {
            const int index = text.mid(6, 1).toInt();
            const int value = text.mid(8).toInt();
            QVERIFY2(index >= 0 && index <= 5 && value >= 0 && value <= 9, qPrintable(text));
            shown[index + index / 2] = QChar(u'0' + value);
            if (typeInc != 0 && total < 3600)
                QVERIFY2(index > 1, qPrintable(text));
        } else {
            QCOMPARE(text, i + 2 == texts.size() ? u"final sound"_s : u"finished"_s);
            QCOMPARE(tick, total);
        }
        const bool endOfBatch = i + 1 == texts.size() || texts[i + 1].startsWith(u"progress "_s);
        if (endOfBatch)
            QCOMPARE(shown, Shown(typeInc == 0 ? tick : total - tick));
    }
    QCOMPARE(texts.last(), u"finished"_s);
}

void TestThreadContainer::beepsSwitchedDuringRun_data()
{
    QTest::addColumn<bool>("beepsAtStart");
    QTest::addColumn<QList<quint32>>("beepTicks");

    // Switched as tick 3 reaches the windows: tick 4 may already be made, ticks 4 and 5 beep
    // in neither case, tick 6 follows the new setting.
    QTest::newRow("switched on") << false << QList<quint32>{6, 9, 12};
    QTest::newRow("switched off") << true << QList<quint32>{3};
}

void TestThreadContainer::beepsSwitchedDuringRun()
{
    QFETCH(bool, beepsAtStart);
    QFETCH(QList<quint32>, beepTicks);

    const TRunSettings run = RunOf(0, 12, 3, beepsAtStart);
    TChronoLog log;
    // 50 ms passes: the switch has two passes to reach the counting worker before tick 6.
    TMainThread engine(&log.Bar, &log.Display, run, TPacing::Scaled(20));
    log.OnEntry = [&](const TChronoLog::TEntry& entry) {
        if (entry.Text == u"progress 3"_s)
            engine.SetBeepActive(!beepsAtStart);
    };
    engine.Resume();
    QVERIFY(log.RunUntil(u"finished"_s, LongWait));

    QList<quint32> beeped;
    for (quint32 tick = 1; tick <= 12; ++tick)
        if (log.Batch(tick).contains(u"beep"_s))
            beeped << tick;
    QCOMPARE(beeped, beepTicks);
}

void TestThreadContainer::pausesPostNothingAndKeepTheRun()
{
    const TRunSettings run = RunOf(1, 3, 1, true);
    TChronoLog log;
    // 100 ms passes: a pause of 300 ms would let three batches through if it did not hold.
    TMainThread engine(&log.Bar, &log.Display, run, TPacing::Scaled(10));

    // Paused at once after Run: tick 1 is made, but nothing reaches the windows.
    engine.Resume();
    engine.Suspend();
    QTest::qWait(300); // three passes
    QCOMPARE(log.Texts(), QStringList{});

    engine.Resume();
    QVERIFY(log.RunUntil(u"progress 1"_s, LongWait));
    engine.Suspend();
    QCoreApplication::sendPostedEvents();
    const qsizetype received = log.Entries.size();
    QTest::qWait(300); // three passes
    QCOMPARE(log.Entries.size(), received);

    engine.Resume();
    QTRY_VERIFY_WITH_TIMEOUT(log.Has(u"finished"_s), LongWait);
    QVERIFY(engine.WaitFor(5s));
    QCOMPARE(log.Texts(), Batches({{u"progress 1"_s, u"digit 5=2"_s, u"beep"_s},
                                   {u"progress 2"_s, u"digit 5=1"_s, u"beep"_s},
                                   {u"progress 3"_s, u"digit 5=0"_s, u"beep"_s, u"final sound"_s,
                                    u"finished"_s}}));
}

void TestThreadContainer::destructionPostsNothingMore_data()
{
    using Setup = std::function<void(TMainThread&, TChronoLog&)>;
    QTest::addColumn<quint32>("total");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("ended");

    QTest::newRow("never started") << 0u << Setup([](TMainThread&, TChronoLog&) {}) << false;
    QTest::newRow("running") << 0u << Setup([](TMainThread& engine, TChronoLog& log) {
        engine.Resume();
        QTRY_VERIFY(log.Has(u"progress 5"_s));
    }) << false;
    QTest::newRow("paused") << 0u << Setup([](TMainThread& engine, TChronoLog& log) {
        engine.Resume();
        QTRY_VERIFY(log.Has(u"progress 5"_s));
        engine.Suspend();
    }) << false;
    QTest::newRow("ended") << 2u << Setup([](TMainThread& engine, TChronoLog& log) {
        engine.Resume();
        QTRY_VERIFY(log.Has(u"finished"_s));
    }) << true;
}

void TestThreadContainer::destructionPostsNothingMore()
{
    using Setup = std::function<void(TMainThread&, TChronoLog&)>;
    QFETCH(quint32, total);
    QFETCH(Setup, setup);
    QFETCH(bool, ended);

    const TRunSettings run = RunOf(0, total, 1, true);
    TChronoLog log;
    auto engine = std::make_unique<TMainThread>(&log.Bar, &log.Display, run, TPacing::Scaled(1000));
    setup(*engine, log);
    QCOMPARE(engine->WaitFor(ended ? 5000ms : 20ms), ended);
    engine.reset();
    // Whatever was posted before the destruction is delivered now; nothing comes after it.
    QCoreApplication::sendPostedEvents();
    const qsizetype received = log.Entries.size();
    QTest::qWait(50); // fifty passes
    QCOMPARE(log.Entries.size(), received);
    QCOMPARE(log.Has(u"finished"_s), total != 0);
    if (received > 0)
        QCOMPARE(log.Texts().first(), u"progress 1"_s);
}

// At the real pacing a batch reaches the windows 999 ms into its pass, passes a second apart.
void TestThreadContainer::realPacingSpacesBatchesBySeconds()
{
    const TRunSettings settings = RunOf(0, 2, 0, false);
    TChronoLog log;
    TMainThread engine(&log.Bar, &log.Display, settings);
    const auto run = TChronoLog::Clock::now();
    engine.Resume();
    QVERIFY(log.RunUntil(u"finished"_s, 10000));
    // The end posted ends the pacing worker at once, not at the next pass's deadline a second
    // later: the run bar waits for it no longer than this.
    QVERIFY(engine.WaitFor(500ms));

    const auto first = log.ArrivalOf(1) - run;
    const auto second = log.ArrivalOf(2) - run;
    qDebug() << "batch 1 after" << std::chrono::duration<double, std::milli>(first).count()
             << "ms, batch 2 after" << std::chrono::duration<double, std::milli>(second).count()
             << "ms";
    // Never early; the upper bounds only catch a batch a pass late.
    QVERIFY(first >= 999ms);
    QVERIFY(second >= 1999ms);
    QVERIFY(first < 999ms + 500ms);
    QVERIFY(second < 1999ms + 500ms);
}

// A pause freezes the running time: Run continues the pass where it stopped, and its batch
// comes when the rest of the pass has run.
void TestThreadContainer::realPacingPauseContinuesThePass()
{
    const TRunSettings settings = RunOf(1, 1, 0, false);
    TChronoLog log;
    TMainThread engine(&log.Bar, &log.Display, settings);
    const auto run = TChronoLog::Clock::now();
    engine.Resume();
    QTest::qWait(600); // most of the first pass
    engine.Suspend();
    const auto ranAtMost = TChronoLog::Clock::now() - run;
    QTest::qWait(700); // paused past where the pass would have ended
    QCOMPARE(log.Texts(), QStringList{});

    const auto resumed = TChronoLog::Clock::now();
    engine.Resume();
    QVERIFY(log.RunUntil(u"finished"_s, 10000));
    const auto rest = log.ArrivalOf(1) - resumed;
    qDebug() << "ran" << std::chrono::duration<double, std::milli>(ranAtMost).count()
             << "ms before the pause, batch came"
             << std::chrono::duration<double, std::milli>(rest).count() << "ms after Run";
    QVERIFY(rest >= 999ms - ranAtMost);
    QVERIFY(rest < 999ms - 600ms + 500ms);
    QCOMPARE(log.Texts(),
             (QStringList{u"progress 1"_s, u"digit 5=0"_s, u"final sound"_s, u"finished"_s}));
}

void TestThreadContainer::totalMovedWhilePaused_data()
{
    QTest::addColumn<qint32>("typeInc");
    QTest::addColumn<quint32>("total");
    QTest::addColumn<quint32>("interval");
    QTest::addColumn<quint32>("pausedAt");    // the tick shown when the total moves; 0: before Run
    QTest::addColumn<QList<qint32>>("moves"); // seconds
    QTest::addColumn<QList<quint32>>("totals"); // after each move; 0: refused
    QTest::addColumn<quint32>("endTick");       // 0: the run has no end in reach

    QTest::newRow("down from 2 min, a minute less at 5 s, beeps every 25 s")
        << 1 << 120u << 25u << 5u << QList<qint32>{-60} << QList<quint32>{60} << 60u;
    QTest::newRow("down, a minute more at the last second")
        << 1 << 10u << 0u << 9u << QList<qint32>{60} << QList<quint32>{70} << 70u;
    QTest::newRow("down, less at the last second: refused")
        << 1 << 10u << 3u << 9u << QList<qint32>{-60, -300} << QList<quint32>{0, 0} << 10u;
    QTest::newRow("down, a minute less with 20 s left: one second left, then nothing less")
        << 1 << 25u << 0u << 5u << QList<qint32>{-60, -60} << QList<quint32>{6, 0} << 6u;
    QTest::newRow("up, a minute less at 4 s: the end a second later")
        << 0 << 10u << 0u << 4u << QList<qint32>{-60} << QList<quint32>{5} << 5u;
    QTest::newRow("up, one and five minutes more, five less, beeps every 5 s")
        << 0 << 10u << 5u << 3u << QList<qint32>{60, 300, -300} << QList<quint32>{70, 370, 70}
        << 70u;
    QTest::newRow("down, never past 24:59:59")
        << 1 << 89900u << 0u << 2u << QList<qint32>{300, 60, -60} << QList<quint32>{89999, 0, 89939}
        << 0u;
    QTest::newRow("down, before Run: more, then less down to one second")
        << 1 << 120u << 0u << 0u << QList<qint32>{60, -300, -60} << QList<quint32>{180, 1, 0} << 1u;
    QTest::newRow("down from 0 s, a minute more before Run")
        << 1 << 0u << 0u << 0u << QList<qint32>{60} << QList<quint32>{60} << 60u;
    QTest::newRow("up without end: no total to move")
        << 0 << 0u << 0u << 3u << QList<qint32>{60, -60} << QList<quint32>{0, 0} << 0u;
}

// The total moved while the run stands still, then the run to its end: the display shows the
// moved time at once, the end comes on the tick that reaches the new total, the beeps keep
// their rhythm, and nothing moves once the run has ended.
void TestThreadContainer::totalMovedWhilePaused()
{
    QFETCH(qint32, typeInc);
    QFETCH(quint32, total);
    QFETCH(quint32, interval);
    QFETCH(quint32, pausedAt);
    QFETCH(QList<qint32>, moves);
    QFETCH(QList<quint32>, totals);
    QFETCH(quint32, endTick);

    const TRunSettings run = RunOf(typeInc, total, interval, interval != 0);
    TChronoLog log;
    // 50 ms passes: the pause, made as the tick arrives, comes well before the next one.
    TMainThread engine(&log.Bar, &log.Display, run, TPacing::Scaled(20));
    const QString pauseTick = u"progress "_s + QString::number(pausedAt);
    if (pausedAt > 0) {
        log.OnEntry = [&](const TChronoLog::TEntry& entry) {
            if (entry.Text == pauseTick)
                engine.Suspend();
        };
        engine.Resume();
        QVERIFY(log.RunUntil(pauseTick, LongWait));
        QTest::qWait(120); // over two passes: the next tick would have come
        QVERIFY(!log.Has(u"progress "_s + QString::number(pausedAt + 1)));
        log.OnEntry = nullptr;
    }

    for (qsizetype i = 0; i < moves.size(); ++i)
        QCOMPARE(engine.AdjustTotal(moves[i]).value_or(0), totals[i]);
    // What the moves sent is all there before the run goes on.
    QCoreApplication::sendPostedEvents();
    const qsizetype beforeRun = log.Entries.size();
    TRunSeen seen;
    Replay(log, run, seen);
    if (QTest::currentTestFailed())
        return;

    engine.Resume();
    if (endTick != 0) {
        QVERIFY(log.RunUntil(u"finished"_s, LongWait));
        QVERIFY(engine.WaitFor(5s));
        QVERIFY(!engine.AdjustTotal(60));
    } else {
        QVERIFY(log.RunUntil(u"progress "_s + QString::number(pausedAt + 3), LongWait));
    }
    QCoreApplication::sendPostedEvents();
    QVERIFY(log.Entries.size() > beforeRun);
    Replay(log, run, seen);
    QCOMPARE(seen.EndTick, endTick);
    if (endTick != 0)
        QCOMPARE(seen.Beeps, BeepTicks(interval, endTick));
}

void TestThreadContainer::totalMovedWhileRunning_data()
{
    QTest::addColumn<qint32>("typeInc");
    QTest::addColumn<quint32>("total");
    QTest::addColumn<quint32>("interval");
    QTest::addColumn<int>("divisor");         // of the real pacing
    QTest::addColumn<QList<qint32>>("moves"); // one as each tick arrives, from the third on

    QTest::newRow("down from 2 min, a minute less") << 1 << 120u << 7u << 100 << QList<qint32>{-60};
    QTest::newRow("down from 1:30, in and out")
        << 1 << 90u << 4u << 100 << QList<qint32>{60, -60, 300, -300, 60, -60, -60};
    QTest::newRow("down from 00:59:50 across the hour and back, 0.25 ms passes")
        << 1 << 3590u << 0u << 4000 << QList<qint32>{60, -60, 300, -300, 60, -60};
    QTest::newRow("up to 1:30, in and out")
        << 0 << 90u << 4u << 100 << QList<qint32>{300, -300, 60, -60, -60};
    // Passes of 1 ms: moves land at every step of the passes, on a busy machine too.
    QList<qint32> many;
    for (int i = 0; i < 40; ++i)
        many << (i % 2 == 0 ? 60 : -60);
    QTest::newRow("down, a move at every tick of 1 ms passes") << 1 << 100u << 3u << 1000 << many;
    QTest::newRow("up, a move at every tick of 1 ms passes") << 0 << 100u << 3u << 1000 << many;
}

// Moves made while the engine runs: whatever step of the pass each lands on, the display never
// shows a stale time and the run ends on the tick that reaches the last total.
void TestThreadContainer::totalMovedWhileRunning()
{
    QFETCH(qint32, typeInc);
    QFETCH(quint32, total);
    QFETCH(quint32, interval);
    QFETCH(int, divisor);
    QFETCH(QList<qint32>, moves);

    const TRunSettings run = RunOf(typeInc, total, interval, interval != 0);
    TChronoLog log;
    TMainThread engine(&log.Bar, &log.Display, run, TPacing::Scaled(divisor));
    qsizetype made = 0;
    quint32 last = total;
    log.OnEntry = [&](const TChronoLog::TEntry& entry) {
        if (!entry.Text.startsWith(u"progress "_s) || entry.Text.mid(9).toUInt() < 3 ||
            made == moves.size())
            return;
        if (const std::optional<quint32> moved = engine.AdjustTotal(moves[made++]))
            last = *moved;
    };
    engine.Resume();
    QVERIFY(log.RunUntil(u"finished"_s, LongWait));
    QVERIFY(engine.WaitFor(5s));
    QCoreApplication::sendPostedEvents();
    // At the fastest pacing the run may end before every move is made.
    QVERIFY(made > 0);

    TRunSeen seen;
    Replay(log, run, seen);
    QCOMPARE(seen.Total, last);
    QCOMPARE(seen.EndTick, last);
    QCOMPARE(seen.Beeps, BeepTicks(interval, last));
}

// A 75-second count-down with a one-minute warning and the overtime counted: the warning cue and
// the phases reach the windows with their tick, the end brings the final sound but no end of the
// run, and a minute more in the overtime gives the class 55 seconds again.
void TestThreadContainer::warningAndOvertime()
{
    TRunSettings run = RunOf(1, 75, 0, false);
    run.WarningTime = 60;
    run.EndMode = TEndMode::Overtime;
    TChronoLog log;
    log.ShowPhases = true;
    TMainThread engine(&log.Bar, &log.Display, run, TPacing::Scaled(20));
    log.OnEntry = [&](const TChronoLog::TEntry& entry) {
        if (entry.Text == u"progress 80"_s)
            engine.Suspend();
    };
    engine.Resume();
    QVERIFY(log.RunUntil(u"progress 80"_s, LongWait));
    QTest::qWait(120); // over two passes: the next tick would have come
    QCoreApplication::sendPostedEvents();
    log.OnEntry = nullptr;

    QCOMPARE(log.Batch(14), (QStringList{u"progress 14"_s, u"digit 5=1"_s}));
    QCOMPARE(log.Batch(15), (QStringList{u"progress 15"_s, u"phase 1"_s, u"digit 5=0"_s,
                                         u"warning"_s, u"bar phase 1"_s}));
    QCOMPARE(log.Batch(75), (QStringList{u"progress 75"_s, u"phase 3"_s, u"digit 5=0"_s,
                                         u"final sound"_s, u"bar phase 3"_s}));
    QCOMPARE(log.Batch(80), (QStringList{u"progress 80"_s, u"digit 5=5"_s}));
    QCOMPARE(log.Count(u"warning"_s), 1);
    QCOMPARE(log.Count(u"final sound"_s), 1);
    QVERIFY(!log.Has(u"finished"_s));
    QVERIFY(!log.Has(u"progress 81"_s));

    const qsizetype before = log.Entries.size();
    QCOMPARE(engine.AdjustTotal(60).value_or(0), 135u);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(log.Texts().mid(before),
             (QStringList{u"total 135"_s, u"phase 1"_s, u"digit 4=5"_s, u"bar phase 1"_s}));
}

QTEST_GUILESS_MAIN(TestThreadContainer)
#include "tst_uThreadContainer.moc"
