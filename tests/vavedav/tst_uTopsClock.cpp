// The tops clock's logic without a window: texts, tops on a stepped clock, the log's padding
// and its clipboard text.
#include "uTopsClock.h"

#include <QTest>
#include <limits>

using namespace vavedav;

namespace {

// A clock the test moves by hand.
struct TSteppedClock
{
    // Milliseconds. The function from Clock() reads this at each call, so a plain assignment moves
    // the time that the clock under test sees next.
    qint64 now = 0;
    // The returned function holds a pointer to this object, not a copy of the time. The object
    // must therefore outlive the TTopsClock built on it, which is why the tests declare `time`
    // before `clock`.
    TClock Clock()
    {
        return [this] { return now; };
    }
};

} // namespace

class TestTopsClock : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first, then calls the slot of the same name once per
    // row. The two names must stay in step, or QFETCH finds no data.
    void clockText_data();
    void clockText();
    void secondsField_data();
    void secondsField();
    void leadingNumber_data();
    void leadingNumber();
    void clipboardText_data();
    void clipboardText();
    void applicationTitle_data();
    void applicationTitle();

    void topsComeOnTheFirstTickPastEachInterval();
    void intervalZeroGivesATopEveryTick();
    void changingTheIntervalAfterATop_data();
    void changingTheIntervalAfterATop();
    void resetKeepsTheInterval();
    void steadyClockMovesForward();
};

void TestTopsClock::clockText_data()
{
    // A streamed value must have exactly the column's type, hence the qint64(...) around the
    // literals in the rows.
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00:00,0");
    // 12960 ms holds 129 whole tenths, shown as 12,9; rounding would show 13,0 before that second
    // is reached.
    QTest::newRow("12.96 s cut, not rounded") << qint64(12960) << QStringLiteral("00:00:12,9");
    QTest::newRow("13.02 s") << qint64(13020) << QStringLiteral("00:00:13,0");
    QTest::newRow("one tick short of a minute") << qint64(59999) << QStringLiteral("00:00:59,9");
    QTest::newRow("1 min 5.3 s") << qint64(65300) << QStringLiteral("00:01:05,3");
    QTest::newRow("hours") << qint64((3 * 3600 + 25 * 60 + 7) * 1000 + 400)
                           << QStringLiteral("03:25:07,4");
    QTest::newRow("past a day, no wrap to 00")
        << qint64((25 * 3600 + 1) * 1000) << QStringLiteral("25:00:01,0");
}

void TestTopsClock::clockText()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(ClockText(ms), text);
}

// Unlike ClockText, SecondsField rounds to the nearest step, writes a point and pads with blanks
// on the left to five characters.
void TestTopsClock::secondsField_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("4.5, two blanks") << qint64(4500) << 1 << QStringLiteral("  4.5");
    QTest::newRow("65.4, one blank") << qint64(65400) << 1 << QStringLiteral(" 65.4");
    QTest::newRow("125.3, no blank") << qint64(125300) << 1 << QStringLiteral("125.3");
    // An exact tie: 654.5 tenths goes up to 655. As a double, 65.45 has no exact value, so
    // formatting through floating point could land on either side.
    QTest::newRow("65.45 rounds up") << qint64(65450) << 1 << QStringLiteral(" 65.5");
    QTest::newRow("65.449 rounds down") << qint64(65449) << 1 << QStringLiteral(" 65.4");
    // 99.6 tenths round to 100, so the text gains a digit and needs one blank, not two: the
    // padding has to follow the rounding.
    QTest::newRow("9.96 carries into the units") << qint64(9960) << 1 << QStringLiteral(" 10.0");
    QTest::newRow("zero, one decimal") << qint64(0) << 1 << QStringLiteral("  0.0");
    QTest::newRow("20.07, two decimals") << qint64(20070) << 2 << QStringLiteral("20.07");
    QTest::newRow("5.1, two decimals") << qint64(5100) << 2 << QStringLiteral(" 5.10");
    QTest::newRow("123.456 rounds to 123.46") << qint64(123456) << 2 << QStringLiteral("123.46");
    // Five is a minimum width: 12345.678 s becomes the seven characters 12345.7 and loses no
    // digit.
    QTest::newRow("wider than five") << qint64(12345678) << 1 << QStringLiteral("12345.7");
}

void TestTopsClock::secondsField()
{
    QFETCH(qint64, ms);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(SecondsField(ms, decimals), text);
}

void TestTopsClock::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("number") << QStringLiteral("35") << 35;
    QTest::newRow("leading digits only") << QStringLiteral("7x2") << 7;
    QTest::newRow("no digits") << QStringLiteral("abc") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("minus sign is not a digit") << QStringLiteral("-5") << 0;
    QTest::newRow("leading blank") << QStringLiteral(" 5") << 0;
    QTest::newRow("leading zeros") << QStringLiteral("007") << 7;
    // The value exceeds even 64 bits, so the limit must hold while the digits are being read; a
    // check after summing them in a qint64 would come too late.
    QTest::newRow("too large for an int")
        << QStringLiteral("99999999999999999999") << std::numeric_limits<int>::max();
}

void TestTopsClock::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(LeadingNumber(text), number);
}

void TestTopsClock::clipboardText_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("one line") << QStringLiteral(" 65.4") << QStringLiteral(" 65.4\r\n");
    QTest::newRow("two lines") << QStringLiteral(" 65.4\n125.3")
                               << QStringLiteral(" 65.4\r\n125.3\r\n");
    // Each line ends in exactly one CR LF, so a log that already ends its last line gets no extra
    // blank one.
    QTest::newRow("trailing line end kept single")
        << QStringLiteral(" 65.4\n125.3\n") << QStringLiteral(" 65.4\r\n125.3\r\n");
    QTest::newRow("CR LF not doubled")
        << QStringLiteral(" 65.4\r\n125.3") << QStringLiteral(" 65.4\r\n125.3\r\n");
    QTest::newRow("blank line inside kept")
        << QStringLiteral("1.0\n\n2.0") << QStringLiteral("1.0\r\n\r\n2.0\r\n");
}

void TestTopsClock::clipboardText()
{
    QFETCH(QString, log);
    QFETCH(QString, text);
    QCOMPARE(ClipboardText(log), text);
}

void TestTopsClock::applicationTitle_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << QStringLiteral("vavedav") << QStringLiteral("vavedav");
    QTest::newRow("extension") << QStringLiteral("VAVEDAV.EXE") << QStringLiteral("Vavedav");
    // Only the characters after the first are lowered. The first stays as it is, so a small v is
    // not made a capital.
    QTest::newRow("first character kept")
        << QStringLiteral("vaVeDav.exe") << QStringLiteral("vavedav");
    QTest::newRow("up to the first dot")
        << QStringLiteral("Vave.dav.exe") << QStringLiteral("Vave");
}

void TestTopsClock::applicationTitle()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitle(fileName), title);
}

void TestTopsClock::topsComeOnTheFirstTickPastEachInterval()
{
    TSteppedClock time;
    time.now = 500'000; // the clock's own origin is not the reset
    TTopsClock clock(time.Clock());
    clock.SetTopInterval(20);
    clock.Reset();
    const qint64 start = time.now;

    time.now = start + 20'000;
    // The interval must be passed, not just reached: 20000 - 0 is not greater than 20000.
    QVERIFY2(!clock.Tick().top, "no top at exactly the interval");
    time.now = start + 20'070;
    TTopsClock::TTick tick = clock.Tick();
    QVERIFY(tick.top);
    QCOMPARE(tick.topText, QStringLiteral("20.07"));
    // The top came at 20070 ms but is kept as 20000, while its text still gives the measured
    // 20.07.
    QCOMPARE(clock.LastTopTime(), qint64(20'000));
    QCOMPARE(tick.clockText, QStringLiteral("00:00:20,0"));

    // The next top follows 40 s, not 40.07 s: tops do not drift by the tick's delay.
    time.now = start + 40'000;
    QVERIFY(!clock.Tick().top);
    time.now = start + 40'030;
    tick = clock.Tick();
    QVERIFY(tick.top);
    QCOMPARE(tick.topText, QStringLiteral("40.03"));
    QCOMPARE(clock.LastTopTime(), qint64(40'000));
}

void TestTopsClock::intervalZeroGivesATopEveryTick()
{
    TSteppedClock time;
    TTopsClock clock(time.Clock());
    clock.SetTopInterval(0);
    clock.Reset();
    // Fifteen ticks of 100 ms cross a whole second at i = 10, so the run covers an elapsed time
    // that is itself a whole second as well as those between.
    for (int i = 1; i <= 15; ++i) {
        time.now = i * 100;
        QVERIFY2(clock.Tick().top, qPrintable(QStringLiteral("tick %1").arg(i)));
    }
}

void TestTopsClock::changingTheIntervalAfterATop_data()
{
    QTest::addColumn<int>("newInterval");
    QTest::addColumn<qint64>("quietUntil"); // last tick without a top
    QTest::addColumn<qint64>("topAt");      // first tick with one
    // After a top at 20.07 s (LastTopTime 20 s), at 25 s the interval changes.
    QTest::newRow("raised to 30: next top past 50 s") << 30 << qint64(50'000) << qint64(50'100);
    // The top at 20 s plus 3 s is already behind at 25 s. The -1 leaves out the quiet check, since
    // a tick at 25000 would itself give the top.
    QTest::newRow("lowered to 3: top on the next tick") << 3 << qint64(-1) << qint64(25'100);
    QTest::newRow("lowered to 5: exactly passed, no top") << 5 << qint64(25'000) << qint64(25'100);
}

void TestTopsClock::changingTheIntervalAfterATop()
{
    QFETCH(int, newInterval);
    QFETCH(qint64, quietUntil);
    QFETCH(qint64, topAt);
    TSteppedClock time;
    TTopsClock clock(time.Clock());
    clock.SetTopInterval(20);
    clock.Reset();
    time.now = 20'070;
    QVERIFY(clock.Tick().top);
    time.now = 25'000;
    // The new interval counts from the last top, not from this moment: with 30 the limit is 20000
    // + 30000 = 50000, not 55000.
    clock.SetTopInterval(newInterval);
    if (quietUntil >= 0) {
        time.now = quietUntil;
        QVERIFY(!clock.Tick().top);
    }
    time.now = topAt;
    QVERIFY(clock.Tick().top);
}

void TestTopsClock::resetKeepsTheInterval()
{
    TSteppedClock time;
    TTopsClock clock(time.Clock());
    clock.SetTopInterval(5);
    clock.Reset();
    time.now = 7'300;
    QVERIFY(clock.Tick().top);
    // The last top is the elapsed time cut to whole seconds, not a multiple of the interval: 7300
    // gives 7000, not 5000.
    QCOMPARE(clock.LastTopTime(), qint64(7'000));

    // Reset takes the current 7300 as its new origin and clears the last top. Were 7000 kept, the
    // top expected at 5100 elapsed would not come.
    clock.Reset();
    QCOMPARE(clock.LastTopTime(), qint64(0));
    QCOMPARE(clock.TopInterval(), 5);
    time.now = 12'300; // 5 s after the reset: not past the interval yet
    const TTopsClock::TTick tick = clock.Tick();
    QCOMPARE(tick.clockText, QStringLiteral("00:00:05,0"));
    QVERIFY(!tick.top);
    time.now = 12'400;
    QVERIFY(clock.Tick().top);
}

void TestTopsClock::steadyClockMovesForward()
{
    const TClock clock = SteadyClock();
    const qint64 first = clock();
    QTest::qSleep(30);
    const qint64 second = clock();
    QVERIFY(first >= 0);
    // The 5 ms of slack allow for readings cut to whole milliseconds and for timer granularity.
    // There is no upper bound, as a busy machine may sleep far longer than 30 ms.
    QVERIFY2(second - first >= 25, qPrintable(QString::number(second - first)));
}

// This main creates no application object, so the cases need no display, and none of them may rely
// on an event loop.
QTEST_APPLESS_MAIN(TestTopsClock)
#include "tst_uTopsClock.moc"
