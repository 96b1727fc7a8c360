#include "DisplayFixture.h"
#include "uBoxNumber.h"
#include "uChronoMessages.h"
#include "uGaugeEx.h"
#include "uImage.h"
#include "uPhaseNotice.h"
#include "uRunPhaseLook.h"
#include "uScreenSizes.h"
#include "uWatchAccessible.h"
#include "uWatchChrono.h"

#include <QAccessible>
#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Counts the times a widget appears: Qt tells assistive technologies "showing" each time (on the
// offscreen platform it tells them nothing, so the appearances are counted here).
class TShowCounter : public QObject
{
public:
    explicit TShowCounter(QObject* watched) { watched->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++Count;
        return false;
    }
};

void SendPhase(TWatchChrono& watch, TRunPhase phase)
{
    QVERIFY(watch.Receive(TChronoMessage(WM_CHRONO_PHASE, TPhaseReached{phase})));
}
} // namespace

// The display as a screen reader gets it: the time and the percentage as one text, the gauge
// as a progress bar. (Qt passes no accessibility event on the offscreen platform: the events
// that announce each change are read over the real accessibility bus, tests/e2e. It makes the
// accessible objects all the same, and Qt 6.8 makes one at a title's change: the tree below is
// the display's own only if its factory came first.)
class TestWatchAccessible : public QObject
{
    Q_OBJECT

private slots:
    void SpokenText_data();
    void SpokenText();
    void Tree();
    void TimeFollowsTheRun_data();
    void TimeFollowsTheRun();
    void PhaseAnnouncementText_data();
    void PhaseAnnouncementText();
    void PhaseAnnouncedOnceOnEntry();
};

void TestWatchAccessible::SpokenText_data()
{
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<qint32>("percent");
    QTest::addColumn<TRunPhase>("phase");
    QTest::addColumn<QString>("expected");
    QTest::newRow("start") << 0u << 0 << TRunPhase::Normal << u"00:00:00, 0 %"_s;
    QTest::newRow("minutes and seconds") << 299u << 2 << TRunPhase::Normal << u"00:04:59, 2 %"_s;
    QTest::newRow("longest run, full")
        << 24u * 3600 + 59 * 60 + 59 << 100 << TRunPhase::Normal << u"24:59:59, 100 %"_s;
    QTest::newRow("warning") << 59u << 80 << TRunPhase::Warning << u"00:00:59, 80 %"_s;
    QTest::newRow("ended") << 0u << 100 << TRunPhase::Ended << u"00:00:00, 100 %"_s;
    // Past the end the digits count the overtime: a percentage would say nothing.
    QTest::newRow("overtime") << 5u << 100 << TRunPhase::Overtime << u"00:00:05, dépassement"_s;
    QTest::newRow("overtime at its largest")
        << MaxShownSeconds << 100 << TRunPhase::OvertimeFull << u"99:59:59, dépassement"_s;
}

void TestWatchAccessible::SpokenText()
{
    QFETCH(quint32, seconds);
    QFETCH(qint32, percent);
    QFETCH(TRunPhase, phase);
    QFETCH(QString, expected);
    QCOMPARE(WatchSpokenText(DigitsOf(seconds), percent, phase), expected);
}

void TestWatchAccessible::Tree()
{
    TWatchChrono watch(nullptr, ScreenSizeAt(0), DisplayRun(TCountDirection::Down, 300));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&watch);
    QVERIFY(window != nullptr);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), u"Chronomètre"_s);

    // The time, the gauge and the phase notice only: the digit boxes are the time's picture.
    QCOMPARE(window->childCount(), 3);
    QAccessibleInterface* time = window->child(0);
    QAccessibleInterface* gauge = window->child(1);
    QAccessibleInterface* notice = window->child(2);
    QCOMPARE(time->object(), watch.Background());
    QCOMPARE(time->role(), QAccessible::StaticText);
    QCOMPARE(time->text(QAccessible::Name), u"00:05:00, 0 %"_s);
    QCOMPARE(window->indexOfChild(gauge), 1);
    QCOMPARE(window->indexOfChild(QAccessible::queryAccessibleInterface(watch.Digits(0))), -1);
    QCOMPARE(window->child(3), nullptr);
    QCOMPARE(notice->object(), watch.PhaseNotice());
    QCOMPARE(notice->role(), QAccessible::Notification);
    QCOMPARE(window->indexOfChild(notice), 2);
    QCOMPARE(notice->parent()->object(), &watch);
    // Nothing to tell before the run: the notice is hidden and says nothing.
    QVERIFY(notice->state().invisible);
    QCOMPARE(notice->text(QAccessible::Name), QString());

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

    QVERIFY(watch.Receive(TChronoMessage(WM_CHRONO_PROGRESS, TProgress{quint32(elapsed)})));
    for (int d = 5; d >= 0; --d) {
        if (after[size_t(d)] != before[size_t(d)])
            QVERIFY(watch.Receive(
                TChronoMessage(WM_CHRONO_DIGIT, TDigitShown{quint8(d), quint8(after[size_t(d)])})));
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

void TestWatchAccessible::PhaseAnnouncementText_data()
{
    QTest::addColumn<TRunPhase>("phase");
    QTest::addColumn<quint32>("warning");
    QTest::addColumn<QString>("expected");
    QTest::newRow("normal") << TRunPhase::Normal << 300u << QString();
    QTest::newRow("warning, 5 minutes") << TRunPhase::Warning << 300u << u"Plus que 5 minutes"_s;
    QTest::newRow("warning, 1 minute") << TRunPhase::Warning << 60u << u"Plus que 1 minute"_s;
    QTest::newRow("warning, whole minutes")
        << TRunPhase::Warning << 150u << u"Plus que 2 minutes"_s;
    QTest::newRow("warning under a minute") << TRunPhase::Warning << 30u << u"Plus que 1 minute"_s;
    QTest::newRow("ended") << TRunPhase::Ended << 300u << u"Temps écoulé"_s;
    QTest::newRow("overtime") << TRunPhase::Overtime << 300u << u"Dépassement"_s;
    QTest::newRow("overtime full")
        << TRunPhase::OvertimeFull << 300u << u"Dépassement maximal atteint"_s;
}

void TestWatchAccessible::PhaseAnnouncementText()
{
    QFETCH(TRunPhase, phase);
    QFETCH(quint32, warning);
    QFETCH(QString, expected);
    QCOMPARE(::PhaseAnnouncementText(phase, warning), expected);
}

// A run of six minutes with a warning at five, into overtime, a total moved back out of it and
// in again, as the engine sends it, the phase between a second's progress and its digits: each
// phase entered is told once, by the notice appearing with its text, and the seconds in between
// tell nothing more; the start of a new run hides it.
void TestWatchAccessible::PhaseAnnouncedOnceOnEntry()
{
    TRunSettings run = DisplayRun(TCountDirection::Down, 360);
    run.WarningTime = 300;
    run.EndMode = TEndMode::Overtime;
    TWatchChrono watch(nullptr, ScreenSizeAt(0), run);
    watch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&watch));
    TShowCounter appearances(watch.PhaseNotice());

    struct TSecond
    {
        quint32 Elapsed;
        std::optional<TRunPhase> Phase;
    };
    const TSecond seconds[] = {
        {1, {}},
        {2, {}},
        {60, TRunPhase::Warning},
        {61, {}},
        {62, {}},
        {360, TRunPhase::Overtime},
        {361, {}},
        {362, {}},
        {363, TRunPhase::Warning}, // a total moved up by a minute: back in the warning
        {364, {}},
        {423, TRunPhase::Overtime},
        {424, {}},
        {425, {}},
    };
    QStringList heard;
    for (const TSecond& second : seconds) {
        QVERIFY(
            watch.Receive(TChronoMessage(WM_CHRONO_PROGRESS, TProgress{quint32(second.Elapsed)})));
        if (second.Phase)
            SendPhase(watch, *second.Phase);
        // Every second changes a digit or more.
        const std::array<quint8, 6> digits = DigitsOf(second.Elapsed);
        for (int d = 0; d < 6; ++d)
            QVERIFY(watch.Receive(TChronoMessage(
                WM_CHRONO_DIGIT, TDigitShown{quint8(d), quint8(digits[size_t(d)])})));
        if (appearances.Count > heard.size())
            heard.append(watch.PhaseAnnouncement());
    }
    QCOMPARE(heard, QStringList({u"Plus que 5 minutes"_s, u"Dépassement"_s, u"Plus que 5 minutes"_s,
                                 u"Dépassement"_s}));
    QCOMPARE(appearances.Count, 4);
    QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(watch.PhaseNotice());
    QVERIFY(!notice->state().invisible);
    QCOMPARE(notice->text(QAccessible::Name), u"Dépassement"_s);

    watch.ResetDigits();
    QVERIFY(notice->state().invisible);
    QCOMPARE(watch.PhaseAnnouncement(), QString());
    QCOMPARE(appearances.Count, 4);
}

QTEST_MAIN(TestWatchAccessible)
#include "tst_uWatchAccessible.moc"
