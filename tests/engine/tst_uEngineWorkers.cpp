/*
 * Checks the time worker and the notifier separately. The time worker is driven either by direct
 * NextTick calls or by Resume from the test thread, and its Results are compared with worked
 * values. The notifier gets hand-written tick results through a snapshot, so its messages depend
 * on no clock or time worker. Wherever Resume is used, WaitParked must come before the results are
 * read or the snapshot is replaced.
 */
#include "EngineTestSupport.h"
#include "uMessageThread.h"
#include "uTimeThread.h"

#include <QTest>

using TParts = std::array<quint8, 3>;
using TFlags = std::array<bool, 3>;
// The aliases are needed here: the comma in std::array<quint8, 3> would split the macro's argument
// in two.
Q_DECLARE_METATYPE(TParts)
Q_DECLARE_METATYPE(TFlags)

class TestEngineWorkers : public QObject
{
    Q_OBJECT

private slots:
    void ticksSplitTheCount_data();
    void ticksSplitTheCount();
    void everyWakeMakesOneTick();
    void everyWakeOfTheNotifierPostsOneBatch();
};

void TestEngineWorkers::ticksSplitTheCount_data()
{
    QTest::addColumn<qint32>("typeInc");
    QTest::addColumn<quint32>("total");
    QTest::addColumn<quint32>("ticks");
    QTest::addColumn<TParts>("values");
    QTest::addColumn<TFlags>("changed");

    // Before the first tick the parts hold the start value, judged against zeros.
    QTest::newRow("down from 01:01:01, created")
        << 1 << 3661u << 0u << TParts{1, 1, 1} << TFlags{true, true, true};
    QTest::newRow("down from 01:00:00, tick 1")
        << 1 << 3600u << 1u << TParts{0, 59, 59} << TFlags{true, true, true};
    // 3598 seconds are left, 00:59:58: only the seconds differ from tick 1, so the flags compare
    // with the previous tick and not with the start.
    QTest::newRow("down from 01:00:00, tick 2")
        << 1 << 3600u << 2u << TParts{0, 59, 58} << TFlags{false, false, true};
    QTest::newRow("up, tick 59") << 0 << 0u << 59u << TParts{0, 0, 59}
                                 << TFlags{false, false, true};
    QTest::newRow("up, tick 60") << 0 << 0u << 60u << TParts{0, 1, 0} << TFlags{false, true, true};
    QTest::newRow("up, tick 3600")
        << 0 << 0u << 3600u << TParts{1, 0, 0} << TFlags{true, true, true};
    // 89999 = 24 * 3600 + 59 * 60 + 59: the hours run on past 23 instead of wrapping at a day.
    QTest::newRow("up, 24:59:59") << 0 << 0u << 89999u << TParts{24, 59, 59}
                                  << TFlags{false, false, true};
    // An endless count-up has two hour digits: after 99:59:59 it starts again at 00:00:00.
    QTest::newRow("up, past 99:59:59")
        << 0 << 0u << 360000u << TParts{0, 0, 0} << TFlags{true, true, true};
    // A count-down never goes below zero.
    QTest::newRow("down from 0, tick 1")
        << 1 << 0u << 1u << TParts{0, 0, 0} << TFlags{false, false, true};
    // Zero is reached at tick 1 and held for two more; the seconds still count as changed although
    // they stay 0.
    QTest::newRow("down from 1, tick 3")
        << 1 << 1u << 3u << TParts{0, 0, 0} << TFlags{false, false, true};
}

void TestEngineWorkers::ticksSplitTheCount()
{
    QFETCH(qint32, typeInc);
    QFETCH(quint32, total);
    QFETCH(quint32, ticks);
    QFETCH(TParts, values);
    QFETCH(TFlags, changed);

    const TRunSettings run = RunOf(typeInc, total, 0, false);
    TTimeThread worker(run);
    // With 0 ticks the loop is skipped and Results gives the state left by the constructor.
    for (quint32 i = 0; i < ticks; ++i)
        worker.NextTick();
    const TTickResult result = worker.Results();
    QCOMPARE(result.Elapsed, ticks);
    QCOMPARE(result.PartValues, values);
    QCOMPARE(result.PartChanged, changed);
}

// Wakes given faster than the worker serves them are all served, one tick each.
void TestEngineWorkers::everyWakeMakesOneTick()
{
    const TRunSettings run = RunOf(1, 10, 4, true);
    TTimeThread worker(run);
    for (int i = 0; i < 8; ++i)
        worker.Resume();
    worker.WaitParked();
    TTickResult result = worker.Results();
    QCOMPARE(result.Elapsed, 8u);
    QCOMPARE(result.PartValues, (TParts{0, 0, 2}));
    // The beep follows the elapsed time: 8 is a multiple of the interval 4, while the 2 seconds
    // left are not.
    QVERIFY(result.BeepDue);
    QVERIFY(!result.Finished);

    worker.Resume();
    worker.Resume();
    worker.WaitParked();
    result = worker.Results();
    QCOMPARE(result.Elapsed, 10u);
    QCOMPARE(result.PartValues, (TParts{0, 0, 0}));
    // 10 is no multiple of 4, so the tick that ends the run has no interval beep.
    QVERIFY(!result.BeepDue);
    QVERIFY(result.Finished);
}

void TestEngineWorkers::everyWakeOfTheNotifierPostsOneBatch()
{
    // Counting down from 00:10:00, the display starts with 1 as minutes tens.
    const TRunSettings run = RunOf(1, 600, 0, false);
    TChronoLog log;
    TChronoSnapshot snapshot;
    TMessageThread notifier(&log.Bar, &log.Display, run);
    notifier.AttachSnapshot(snapshot);

    snapshot.Store({{false, true, true}, {0, 9, 59}, true, 1, false});
    notifier.Resume();
    notifier.Resume();
    // Both wakes must be served before the next Store, or the second could read tick 2 instead of
    // repeating tick 1.
    notifier.WaitParked();
    snapshot.Store({{false, false, true}, {0, 9, 58}, false, 2, true, true});
    notifier.Resume();
    notifier.WaitParked();
    // No event loop runs here, so the messages posted to the log's windows are delivered only by
    // this call.
    QCoreApplication::sendPostedEvents();

    // The second batch of the same tick finds the tens already sent.
    QCOMPARE(log.Texts(), (QStringList{u"progress 1"_s, u"digit 5=9"_s, u"digit 4=5"_s,
                                       u"digit 3=9"_s, u"digit 2=0"_s, u"beep"_s, u"progress 1"_s,
                                       u"digit 5=9"_s, u"digit 3=9"_s, u"beep"_s, u"progress 2"_s,
                                       u"digit 5=8"_s, u"final sound"_s, u"finished"_s}));
}

QTEST_GUILESS_MAIN(TestEngineWorkers)
#include "tst_uEngineWorkers.moc"
