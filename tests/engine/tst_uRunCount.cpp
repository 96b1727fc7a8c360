/*
 * Steps the count of a run tick by tick, with no threads and no clock, and compares what falls on
 * each tick with lists of short texts. Helpers build the settings, turn a tick's result into texts
 * and format the time shown. The tests go through whole timelines, through overtime up to its
 * limit and through changes of the total between ticks. The caller carries the last phase from
 * tick to tick, because only a change of phase is written down.
 */
#include "uRunCount.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A run as the run bar makes it: typeInc as stored (0 counts up), seconds everywhere.
TRunSettings RunOf(qint32 typeInc, quint32 total, quint32 interval, quint32 warning, TEndMode end)
{
    TRunSettings run;
    run.Direction = CountDirectionOf(typeInc);
    run.Total = total;
    run.Interval = interval;
    // An interval of 0 doubles as the switch for no beeps; the timeline test passes the same
    // condition to Tick.
    run.BeepActive = interval != 0;
    run.WarningTime = warning;
    run.EndMode = end;
    return run;
}

// What falls on a tick and what the phase becomes, as short texts: "15 warning", "75 final",
// "75 phase 3", "75 finished", "25 beep".
void Note(QStringList& events, quint32 tick, const TTickResult& r, TRunPhase& phase)
{
    const QString at = QString::number(tick) + u' ';
    // The order of these checks fixes the order of the texts within a tick: a beep comes before
    // the final sound and finished comes last, so the expected lists must follow it.
    if (r.BeepDue)
        events << at + u"beep"_s;
    if (r.WarningDue)
        events << at + u"warning"_s;
    if (r.FinalDue)
        events << at + u"final"_s;
    if (r.Phase != phase)
        events << at + u"phase "_s + QString::number(int(r.Phase));
    if (r.Finished)
        events << at + u"finished"_s;
    // Kept for the next call; otherwise a lasting phase would be written again on each tick.
    phase = r.Phase;
}

// The digits' time as HH:MM:SS.
QString Shown(const TTickResult& r)
{
    return u"%1:%2:%3"_s.arg(r.PartValues[0], 2, 10, QChar(u'0'))
        .arg(r.PartValues[1], 2, 10, QChar(u'0'))
        .arg(r.PartValues[2], 2, 10, QChar(u'0'));
}

} // namespace

Q_DECLARE_METATYPE(TEndMode)

class TestRunCount : public QObject
{
    Q_OBJECT

private slots:
    void timeline_data();
    void timeline();
    void overtimeStopsAtTheLargestTimeShown();
    void moves_data();
    void moves();
};

void TestRunCount::timeline_data()
{
    QTest::addColumn<qint32>("typeInc");
    QTest::addColumn<quint32>("total");
    QTest::addColumn<quint32>("interval");
    QTest::addColumn<quint32>("warning");
    QTest::addColumn<TEndMode>("end");
    QTest::addColumn<quint32>("ticks");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("shown"); // after the last tick

    const auto stop = TEndMode::Stop;
    const auto over = TEndMode::Overtime;
    // The warning starts 60 s before the end, at tick 75 - 60 = 15, and five ticks past the end
    // show 00:00:05. In the texts phase 1 is the warning, 2 the end of a run that stops, 3 the
    // overtime.
    QTest::newRow("down 75 s, warning 1 min, overtime: the cue at 15 s, red past the end")
        << 1 << 75u << 0u << 60u << over << 80u
        << QStringList{u"15 warning"_s, u"15 phase 1"_s, u"75 final"_s, u"75 phase 3"_s}
        << u"00:00:05"_s;
    QTest::newRow("up 75 s, warning 1 min, stop: the same cue, the end as today")
        << 0 << 75u << 0u << 60u << stop << 75u
        << QStringList{u"15 warning"_s, u"15 phase 1"_s, u"75 final"_s, u"75 phase 2"_s,
                       u"75 finished"_s}
        << u"00:01:15"_s;
    // Counting up, the display starts over past the end: tick 75 shows 00:01:15, tick 77 shows
    // 00:00:02.
    QTest::newRow("up 75 s, overtime: the total shown at the end, then the time past it")
        << 0 << 75u << 0u << 0u << over << 77u << QStringList{u"75 final"_s, u"75 phase 3"_s}
        << u"00:00:02"_s;
    QTest::newRow("default settings: today's run")
        << 1 << 5u << 2u << 0u << stop << 5u
        << QStringList{u"2 beep"_s, u"4 beep"_s, u"5 final"_s, u"5 phase 2"_s, u"5 finished"_s}
        << u"00:00:00"_s;
    // The phase would have to start at 60 - 60 = 0, before the first tick, so there is neither a
    // cue nor a phase 1.
    QTest::newRow("a run as long as its warning time has no warning phase")
        << 1 << 60u << 0u << 60u << stop << 60u
        << QStringList{u"60 final"_s, u"60 phase 2"_s, u"60 finished"_s} << u"00:00:00"_s;
    QTest::newRow("a run a second longer than its warning time has one, from the first tick")
        << 1 << 61u << 0u << 60u << over << 62u
        << QStringList{u"1 warning"_s, u"1 phase 1"_s, u"61 final"_s, u"61 phase 3"_s}
        << u"00:00:01"_s;
    // Tick 50 is both a multiple of 25 and the end, so beep and final sound fall together; 75 and
    // 100 stay silent.
    QTest::newRow("beeps keep their rhythm up to the end, none past it")
        << 1 << 50u << 25u << 0u << over << 110u
        << QStringList{u"25 beep"_s, u"50 beep"_s, u"50 final"_s, u"50 phase 3"_s} << u"00:01:00"_s;
    // 7209 ticks less the total of 10 are 7199 s, which is 01:59:59.
    QTest::newRow("an hour of overtime")
        << 1 << 10u << 0u << 0u << over << 3610u + 3599u
        << QStringList{u"10 final"_s, u"10 phase 3"_s} << u"01:59:59"_s;
}

// A run tick by tick: what falls on each tick, and the time shown at the last.
void TestRunCount::timeline()
{
    QFETCH(qint32, typeInc);
    QFETCH(quint32, total);
    QFETCH(quint32, interval);
    QFETCH(quint32, warning);
    QFETCH(TEndMode, end);
    QFETCH(quint32, ticks);
    QFETCH(QStringList, events);
    QFETCH(QString, shown);

    TRunCount count(RunOf(typeInc, total, interval, warning, end));
    QStringList seen;
    TRunPhase phase = TRunPhase::Normal;
    for (quint32 tick = 1; tick <= ticks; ++tick) {
        count.Tick(interval != 0);
        Note(seen, tick, count.Results(), phase);
    }
    QCOMPARE(seen, events);
    QCOMPARE(Shown(count.Results()), shown);
}

// Past 99:59:59 the digits have nothing to show: the count stops there, says so and ends.
void TestRunCount::overtimeStopsAtTheLargestTimeShown()
{
    TRunCount count(RunOf(1, 1, 0, 0, TEndMode::Overtime));
    QStringList seen;
    TRunPhase phase = TRunPhase::Normal;
    // The total is 1 s, so MaxShownSeconds more ticks bring the overtime to 99:59:59, or 359999 s,
    // at tick 360000.
    for (quint32 tick = 1; tick <= 1 + MaxShownSeconds; ++tick) {
        count.Tick(false);
        Note(seen, tick, count.Results(), phase);
    }
    // One tick beyond the limit must change nothing: the time shown and the elapsed count checked
    // below stay as they were.
    count.Tick(false);
    const QString full = QString::number(1 + MaxShownSeconds);
    QCOMPARE(seen, (QStringList{u"1 final"_s, u"1 phase 3"_s, full + u" phase 4"_s,
                                full + u" finished"_s}));
    QCOMPARE(Shown(count.Results()), u"99:59:59"_s);
    QCOMPARE(count.Results().Elapsed, 1 + MaxShownSeconds);
}

void TestRunCount::moves_data()
{
    QTest::addColumn<qint32>("typeInc");
    QTest::addColumn<TEndMode>("end");
    QTest::addColumn<quint32>("total");
    // Ticks and moves in turn: a positive number is that many ticks, "+60" a move of the total.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("shown");

    const auto stop = TEndMode::Stop;
    const auto over = TEndMode::Overtime;
    // Warning time 60 s in every row.
    QTest::newRow("down, a minute more 5 s into the overtime: 55 s left, in the warning phase")
        << 1 << over << 75u << QStringList{u"80"_s, u"+60"_s}
        << QStringList{u"15 warning"_s, u"15 phase 1"_s, u"75 final"_s, u"75 phase 3"_s,
                       u"move phase 1"_s}
        << u"00:00:55"_s;
    // At tick 80 the total becomes 135, so 55 s are left and the warning phase is back without a
    // cue; the final sound comes again at 135.
    QTest::newRow("up, a minute more 5 s into the overtime: the time run, toward the new end")
        << 0 << over << 75u << QStringList{u"80"_s, u"+60"_s, u"55"_s}
        << QStringList{u"15 warning"_s,   u"15 phase 1"_s, u"75 final"_s,   u"75 phase 3"_s,
                       u"move phase 1"_s, u"135 final"_s,  u"135 phase 3"_s}
        << u"00:02:15"_s;
    QTest::newRow("a minute more 90 s into the overtime: still over, 30 s past the new end")
        << 1 << over << 75u << QStringList{u"165"_s, u"+60"_s}
        << QStringList{u"15 warning"_s, u"15 phase 1"_s, u"75 final"_s, u"75 phase 3"_s}
        << u"00:00:30"_s;
    // After 100 ticks the time left goes 200, 140, 80, 20, then back to 80 and 140; with the total
    // at 240 the cue comes at tick 180.
    QTest::newRow("a minute less into the phase, then more out of it: the cue comes with time")
        << 1 << stop << 300u
        << QStringList{u"100"_s, u"-60"_s, u"-60"_s, u"-60"_s, u"+60"_s, u"+60"_s, u"80"_s}
        << QStringList{u"move phase 1"_s, u"move phase 0"_s, u"180 warning"_s, u"180 phase 1"_s}
        << u"00:01:00"_s;
    QTest::newRow("a minute less that crosses into the phase gives no cue")
        << 1 << stop << 300u << QStringList{u"100"_s, u"-60"_s, u"-60"_s, u"-60"_s, u"19"_s}
        << QStringList{u"move phase 1"_s} << u"00:00:01"_s;
    // The total becomes 180, so the phase is entered again at tick 120, silently because the cue
    // was spent at tick 60.
    QTest::newRow("a minute more out of the phase: the cue is not given twice")
        << 1 << stop << 120u << QStringList{u"70"_s, u"+60"_s, u"70"_s}
        << QStringList{u"60 warning"_s, u"60 phase 1"_s, u"move phase 0"_s, u"120 phase 1"_s}
        << u"00:00:40"_s;
    // 120 - 60 = 60 equals the warning time, and such a run has no warning phase.
    QTest::newRow("before Run, a total cut to the warning time: no warning phase")
        << 1 << stop << 120u << QStringList{u"-60"_s, u"59"_s} << QStringList{} << u"00:00:01"_s;
    QTest::newRow("before Run, a total made longer than the warning time: a warning phase")
        << 1 << stop << 60u << QStringList{u"+60"_s, u"61"_s}
        << QStringList{u"60 warning"_s, u"60 phase 1"_s} << u"00:00:59"_s;
}

// Moves of the total between ticks: the phase and the time shown follow at once, the warning cue
// comes only when time passing enters the phase, once a run, and the final sound at each new end.
void TestRunCount::moves()
{
    QFETCH(qint32, typeInc);
    QFETCH(TEndMode, end);
    QFETCH(quint32, total);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, events);
    QFETCH(QString, shown);

    TRunCount count(RunOf(typeInc, total, 0, 60, end));
    QStringList seen;
    TRunPhase phase = TRunPhase::Normal;
    quint32 tick = 0;
    for (const QString& step : steps) {
        if (step.startsWith(u'+') || step.startsWith(u'-')) {
            // toInt reads the sign too, giving 60 or -60, and the sum is signed 64-bit so that a
            // cut is plain subtraction. The rows keep the total at 60 or more, which the cast back
            // to quint32 relies on.
            const qint64 moved = qint64(count.Total()) + step.toInt();
            count.SetTotal(quint32(moved));
            // Read without a tick in between: the move itself must bring the phase and the time up
            // to date.
            const TTickResult r = count.Results();
            if (r.Phase != phase)
                seen << u"move phase "_s + QString::number(int(r.Phase));
            // Without this the next tick would report the same change a second time.
            phase = r.Phase;
            continue;
        }
        // Tick numbers run on across the steps, so events are counted from the start of the run:
        // 80 and then 55 ticks end at 135.
        for (quint32 n = step.toUInt(); n > 0; --n) {
            count.Tick(false);
            Note(seen, ++tick, count.Results(), phase);
        }
    }
    QCOMPARE(seen, events);
    QCOMPARE(Shown(count.Results()), shown);
}

QTEST_GUILESS_MAIN(TestRunCount)
#include "tst_uRunCount.moc"
