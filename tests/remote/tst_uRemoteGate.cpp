/*
 * Checks the limits that TRemoteGate keeps per network address: open connections, pace of
 * requests, growing delays after refusals, and how many addresses it remembers. The methods that
 * depend on time take it as a number of milliseconds, so the tests choose the clock themselves and
 * need no waiting. Each test builds its own gate from SmallLimits, whose numbers are small enough
 * to follow by hand.
 */
#include "uRemoteGate.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QHostAddress Pupil(u"192.168.1.23"_s);
const QHostAddress Teacher(u"192.168.1.5"_s);

TRemoteLimits SmallLimits()
{
    TRemoteLimits limits;
    limits.Connections = 5;
    limits.ConnectionsPerAddress = 3;
    limits.RequestsPerSecond = 10;
    limits.RequestBurst = 4;
    limits.FreeRefusals = 2;
    limits.FirstDelayMs = 250;
    limits.MaxDelayMs = 2000;
    limits.RememberedAddresses = 3;
    return limits;
}

} // namespace

class TestRemoteGate : public QObject
{
    Q_OBJECT

private slots:
    void connectionsAreCounted();
    void requestsKeepAPace_data();
    void requestsKeepAPace();
    void refusalsAreSlowedDown();
    void addressesAreForgottenIdlestFirst();
};

void TestRemoteGate::connectionsAreCounted()
{
    TRemoteGate gate(SmallLimits());
    for (int i = 0; i < 3; ++i)
        QVERIFY(gate.Open(Pupil, 0));
    QVERIFY2(!gate.Open(Pupil, 0), "one address holds at most ConnectionsPerAddress");
    QVERIFY(gate.Open(Teacher, 0));
    QVERIFY(gate.Open(Teacher, 0));
    // The pupil's 3 and the teacher's 2 already make 5, so even an address with nothing open is
    // turned away.
    QVERIFY2(!gate.Open(QHostAddress(u"192.168.1.40"_s), 0), "all of them at most Connections");
    QCOMPARE(gate.OpenConnections(), 5);

    gate.Closed(Pupil);
    QVERIFY(gate.Open(Pupil, 0));
    // A close too many, or of an address never seen, leaves the counts right.
    gate.Closed(Teacher);
    gate.Closed(Teacher);
    // The teacher held two connections, so this third close finds nothing to take off. The total
    // is 5 - 2 = 3, all the pupil's.
    gate.Closed(Teacher);
    gate.Closed(QHostAddress(u"10.0.0.1"_s));
    QCOMPARE(gate.OpenConnections(Teacher), 0);
    QCOMPARE(gate.OpenConnections(), 3);
}

void TestRemoteGate::requestsKeepAPace_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<bool>>("let");

    // A burst of 4, then one each 100 ms (10 a second).
    QTest::newRow("a burst") << QList<qint64>{0, 0, 0, 0, 0}
                             << QList<bool>{true, true, true, true, false};
    // At 50 ms half a request has been earned, at 100 ms a whole one, which is spent; the same
    // again at 150 and 200. A refused try must cost nothing, or the one at 100 would fail.
    QTest::newRow("the pace after a burst")
        << QList<qint64>{0, 0, 0, 0, 50, 100, 150, 200}
        << QList<bool>{true, true, true, true, false, true, false, true};
    // Five seconds would earn 50 requests, but the bucket holds 4.
    QTest::newRow("a quiet second fills the bucket, no more than the burst")
        << QList<qint64>{0, 0, 0, 0, 5000, 5000, 5000, 5000, 5000}
        << QList<bool>{true, true, true, true, true, true, true, true, false};
    // Time 0 must not become the new starting point: the step from 0 to 900 would then earn 9
    // requests and let the last one through.
    QTest::newRow("a clock that goes back gives nothing")
        << QList<qint64>{1000, 1000, 1000, 1000, 0, 900}
        << QList<bool>{true, true, true, true, false, false};
}

void TestRemoteGate::requestsKeepAPace()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QList<bool>, let);

    TRemoteGate gate(SmallLimits());
    QList<bool> got;
    for (const qint64 t : times)
        got << gate.Request(Pupil, t);
    QCOMPARE(got, let);
    QVERIFY2(gate.Request(Teacher, times.last()), "one address's pace is its own");
}

void TestRemoteGate::refusalsAreSlowedDown()
{
    TRemoteGate gate(SmallLimits());
    QList<int> delays;
    for (int i = 0; i < 7; ++i)
        delays << gate.Refused(Pupil, 0).DelayMs;
    // Two refusals are free, then the delay doubles from 250. The seventh would be 4000 and is
    // held at 2000.
    QCOMPARE(delays, (QList<int>{0, 0, 250, 500, 1000, 2000, 2000}));
    QCOMPARE(gate.Refused(Pupil, 0).Count, 8);
    QCOMPARE(gate.Refused(Teacher, 0).DelayMs, 0);

    // The right token forgives the address.
    gate.Accepted(Pupil);
    // No delay, and a count that starts again at 1.
    QCOMPARE(gate.Refused(Pupil, 0), (TRemoteGate::TRefusal{0, 1}));

    // No overflow however long it goes on.
    TRemoteLimits big = SmallLimits();
    big.MaxDelayMs = 8000;
    TRemoteGate patient(big);
    int last = 0;
    // Doubling 250 without a bound would overflow a 32-bit int after 24 steps, well within these
    // 100 refusals.
    for (int i = 0; i < 100; ++i)
        last = patient.Refused(Pupil, 0).DelayMs;
    QCOMPARE(last, 8000);
}

void TestRemoteGate::addressesAreForgottenIdlestFirst()
{
    TRemoteGate gate(SmallLimits()); // 3 addresses remembered
    const QHostAddress a(u"10.0.0.1"_s), b(u"10.0.0.2"_s), c(u"10.0.0.3"_s), d(u"10.0.0.4"_s);
    QVERIFY(gate.Open(a, 0)); // a stays open, so it stays remembered
    // Four requests empty b's bucket. By time 30 it would have earned just 0.2 of a request, so
    // the last check can succeed only if b was really forgotten.
    for (int i = 0; i < 4; ++i)
        gate.Request(b, 10);
    gate.Request(c, 20);
    gate.Request(d, 30); // b, the idlest with nothing open, goes
    // The three left are a, c and d. a has been idle longer than b, but its open connection keeps
    // it.
    QCOMPARE(gate.RememberedAddresses(), 3);
    QCOMPARE(gate.OpenConnections(a), 1);
    QVERIFY2(gate.Request(b, 30), "forgotten, b starts again with a full bucket");
}

QTEST_GUILESS_MAIN(TestRemoteGate)
#include "tst_uRemoteGate.moc"
