// The end of a session as signals bring it: reported once on the event loop, however many
// signals come and however fast, and the signals' old handling back once the object goes.
#include "uSessionEnd.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>

class TestSessionEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endReportedOnceWithTheFirstSignal_data();
    void endReportedOnceWithTheFirstSignal();
    void oldHandlingBackAfterwards();
};

namespace {

// The signals a test sends itself are counted here while no session object catches them.
volatile sig_atomic_t GCounted = 0;

extern "C" void CountSignal(int)
{
    GCounted = GCounted + 1;
}

} // namespace

void TestSessionEnd::endReportedOnceWithTheFirstSignal_data()
{
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<int>("reported");
    QTest::newRow("SIGTERM") << QList<int>{SIGTERM} << SIGTERM;
    QTest::newRow("SIGHUP") << QList<int>{SIGHUP} << SIGHUP;
    QTest::newRow("SIGINT") << QList<int>{SIGINT} << SIGINT;
    // systemd's second SIGTERM, or Ctrl+C pressed again, while the first one's save runs.
    QTest::newRow("a hundred at once") << QList<int>(100, SIGTERM) << SIGTERM;
    QTest::newRow("SIGINT then SIGTERM") << QList<int>{SIGINT, SIGTERM} << SIGINT;
}

void TestSessionEnd::endReportedOnceWithTheFirstSignal()
{
    QFETCH(QList<int>, sent);
    QFETCH(int, reported);
    TSessionEnd sessionEnd;
    QVERIFY(sessionEnd.Catching());
    QSignalSpy ends(&sessionEnd, &TSessionEnd::EndRequested);
    for (const int signal : sent)
        QCOMPARE(::raise(signal), 0); // the process lives on: the signal is only noted
    QTRY_COMPARE(ends.count(), 1);
    QTest::qWait(100); // and no second report comes later
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.constFirst().constFirst().toInt(), reported);
}

void TestSessionEnd::oldHandlingBackAfterwards()
{
    struct sigaction counting
    {};
    counting.sa_handler = CountSignal;
    sigemptyset(&counting.sa_mask);
    struct sigaction before
    {};
    QCOMPARE(::sigaction(SIGHUP, &counting, &before), 0);
    {
        TSessionEnd sessionEnd;
        QSignalSpy ends(&sessionEnd, &TSessionEnd::EndRequested);
        ::raise(SIGHUP);
        QTRY_COMPARE(ends.count(), 1);
        QCOMPARE(int(GCounted), 0);
    }
    ::raise(SIGHUP);
    QCOMPARE(int(GCounted), 1);
    ::sigaction(SIGHUP, &before, nullptr);
}

QTEST_GUILESS_MAIN(TestSessionEnd)
#include "tst_uSessionEnd.moc"
