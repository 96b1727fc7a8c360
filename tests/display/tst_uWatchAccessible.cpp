#include "DisplayFixture.h"
#include "uBoxNumber.h"
#include "uChronoMessages.h"
#include "uGaugeEx.h"
#include "uImage.h"
#include "uScreenSizes.h"
#include "uWatchAccessible.h"
#include "uWatchChrono.h"

#include <QAccessible>
#include <QTest>

using namespace Qt::StringLiterals;

// The display as a screen reader gets it: the time and the percentage as one text, the gauge
// as a progress bar. (Qt passes no accessibility event on the offscreen platform: the events
// that announce each change are read over the real accessibility bus, tests/e2e.)
class TestWatchAccessible : public QObject
{
    Q_OBJECT

private slots:
    void SpokenText_data();
    void SpokenText();
    void Tree();
    void TimeFollowsTheRun_data();
    void TimeFollowsTheRun();
};

void TestWatchAccessible::SpokenText_data()
{
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<qint32>("percent");
    QTest::addColumn<QString>("expected");
    QTest::newRow("start") << 0u << 0 << u"00:00:00, 0 %"_s;
    QTest::newRow("minutes and seconds") << 299u << 2 << u"00:04:59, 2 %"_s;
    QTest::newRow("longest run, full") << 24u * 3600 + 59 * 60 + 59 << 100 << u"24:59:59, 100 %"_s;
}

void TestWatchAccessible::SpokenText()
{
    QFETCH(quint32, seconds);
    QFETCH(qint32, percent);
    QFETCH(QString, expected);
    QCOMPARE(WatchSpokenText(DigitsOf(seconds), percent), expected);
}

void TestWatchAccessible::Tree()
{
    TWatchChrono watch(nullptr, ScreenSizeAt(0), DisplayRun(TCountDirection::Down, 300));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&watch);
    QVERIFY(window != nullptr);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), u"Chronomètre"_s);

    // The time and the gauge only: the digit boxes are the time's picture.
    QCOMPARE(window->childCount(), 2);
    QAccessibleInterface* time = window->child(0);
    QAccessibleInterface* gauge = window->child(1);
    QCOMPARE(time->object(), watch.Background());
    QCOMPARE(time->role(), QAccessible::StaticText);
    QCOMPARE(time->text(QAccessible::Name), u"00:05:00, 0 %"_s);
    QCOMPARE(window->indexOfChild(gauge), 1);
    QCOMPARE(window->indexOfChild(QAccessible::queryAccessibleInterface(watch.Digits(0))), -1);
    QCOMPARE(window->child(2), nullptr);

    QCOMPARE(gauge->role(), QAccessible::ProgressBar);
    QCOMPARE(gauge->text(QAccessible::Name), u"Progression"_s);
    QAccessibleValueInterface* value = gauge->valueInterface();
    QVERIFY(value != nullptr);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 100);
    QCOMPARE(value->currentValue().toInt(), 0);
    // A screen reader cannot move the run.
    value->setCurrentValue(50);
    QCOMPARE(watch.Gauge()->Position(), 0);
    QVERIFY(gauge->state().readOnly);
}

void TestWatchAccessible::TimeFollowsTheRun_data()
{
    QTest::addColumn<TCountDirection>("direction");
    QTest::addColumn<quint32>("elapsed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("percent");
    QTest::newRow("counting down, first second")
        << TCountDirection::Down << 1u << u"00:04:59, 0 %"_s << 0;
    QTest::newRow("counting up, a minute")
        << TCountDirection::Up << 60u << u"00:01:00, 20 %"_s << 20;
    QTest::newRow("counting down, the end")
        << TCountDirection::Down << 300u << u"00:00:00, 100 %"_s << 100;
}

// The engine's messages of one second, as it sends them: the progress, then the changed digits.
void TestWatchAccessible::TimeFollowsTheRun()
{
    QFETCH(TCountDirection, direction);
    QFETCH(quint32, elapsed);
    QFETCH(QString, expected);
    QFETCH(int, percent);
    TWatchChrono watch(nullptr, ScreenSizeAt(0), DisplayRun(direction, 300));
    const std::array<quint8, 6> before = DigitsOf(direction == TCountDirection::Up ? 0 : 300);
    const std::array<quint8, 6> after =
        DigitsOf(direction == TCountDirection::Up ? elapsed : 300 - elapsed);

    QVERIFY(watch.WndProc(TChronoMessage(WM_CHRONO_PROGRESS, elapsed, 0)));
    for (int d = 5; d >= 0; --d) {
        if (after[size_t(d)] != before[size_t(d)])
            QVERIFY(watch.WndProc(TChronoMessage(WM_CHRONO_DIGIT, quintptr(d), after[size_t(d)])));
    }

    QCOMPARE(watch.SpokenText(), expected);
    QCOMPARE(QAccessible::queryAccessibleInterface(watch.Background())->text(QAccessible::Name),
             expected);
    QCOMPARE(QAccessible::queryAccessibleInterface(watch.Gauge())
                 ->valueInterface()
                 ->currentValue()
                 .toInt(),
             percent);
}

QTEST_MAIN(TestWatchAccessible)
#include "tst_uWatchAccessible.moc"
