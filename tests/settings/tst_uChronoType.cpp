/*
 * Checks a duration that keeps a total in seconds beside its hours, minutes and seconds, and shows
 * them as six digits or a text. SetSeconds derives the parts from the total and SetPart derives
 * the total from the parts, but a write through SecondsStorage reaches the total alone. The tests
 * fix where the two views may differ.
 */
#include "uChronoType.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestChronoType : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newValueIsZero();
    void setSeconds_data();
    void setSeconds();
    void setPartDoesNotNormalise();
    void setPartsAddUp();
    void storageBypassesComponents();
};

namespace {
// Two digits per part, hours first, joined by spaces. They go in as numbers, so a "digit" above 9
// shows as it is: 100 hours read "10 0 0 0 0 0".
QString Digits(const TTimeVardule& t)
{
    QString s;
    for (quint8 i = 0; i < 6; ++i)
        s += QString::number(t.GetDigit(i)) + (i < 5 ? u" "_s : QString());
    return s;
}
QString Parts(const TTimeVardule& t)
{
    return u"%1,%2,%3"_s.arg(int(t.GetPart(0))).arg(int(t.GetPart(1))).arg(int(t.GetPart(2)));
}
} // namespace

void TestChronoType::newValueIsZero()
{
    const TTimeVardule t;
    QCOMPARE(t.Seconds(), 0u);
    QCOMPARE(Parts(t), u"0,0,0"_s);
    QCOMPARE(Digits(t), u"0 0 0 0 0 0"_s);
    QCOMPARE(t.AsText(), u"0 H 00 min 00 sec"_s);
}

void TestChronoType::setSeconds_data()
{
    QTest::addColumn<quint32>("total");
    QTest::addColumn<QString>("parts");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0u << u"0,0,0"_s << u"0 0 0 0 0 0"_s << u"0 H 00 min 00 sec"_s;
    QTest::newRow("30") << 30u << u"0,0,30"_s << u"0 0 0 0 3 0"_s << u"0 H 00 min 30 sec"_s;
    QTest::newRow("300") << 300u << u"0,5,0"_s << u"0 0 0 5 0 0"_s << u"0 H 05 min 00 sec"_s;
    QTest::newRow("3725") << 3725u << u"1,2,5"_s << u"0 1 0 2 0 5"_s << u"1 H 02 min 05 sec"_s;
    QTest::newRow("89999") << 89999u << u"24,59,59"_s << u"2 4 5 9 5 9"_s
                           << u"24 H 59 min 59 sec"_s;
    QTest::newRow("100 h") << 360000u << u"100,0,0"_s << u"10 0 0 0 0 0"_s
                           << u"100 H 00 min 00 sec"_s;
    // The hours keep only their low 8 bits: 921600 / 3600 = 256 becomes 0, while Seconds() still
    // returns 921600.
    QTest::newRow("256 h wraps") << 921600u << u"0,0,0"_s << u"0 0 0 0 0 0"_s
                                 << u"0 H 00 min 00 sec"_s;
    // 4294967295 s is 1193046 h 28 min 15 s, and 1193046 modulo 256 is 86.
    QTest::newRow("largest") << 4294967295u << u"86,28,15"_s << u"8 6 2 8 1 5"_s
                             << u"86 H 28 min 15 sec"_s;
}

void TestChronoType::setSeconds()
{
    QFETCH(quint32, total);
    TTimeVardule t;
    t.SetSeconds(total);
    QCOMPARE(t.Seconds(), total);
    QTEST(Parts(t), "parts");
    QTEST(Digits(t), "digits");
    QTEST(t.AsText(), "text");
}

void TestChronoType::setPartDoesNotNormalise()
{
    TTimeVardule t;
    t.SetPart(1, 75);
    QCOMPARE(t.Seconds(), 4500u);
    QCOMPARE(Parts(t), u"0,75,0"_s);
    QCOMPARE(Digits(t), u"0 0 7 5 0 0"_s);

    // Each part takes a full byte without a carry, and the total is wide enough: 255 * 3600 + 255
    // * 60 + 255 = 933555.
    t.SetPart(0, 255);
    t.SetPart(1, 255);
    t.SetPart(2, 255);
    QCOMPARE(t.Seconds(), 933555u);
}

void TestChronoType::setPartsAddUp()
{
    TTimeVardule t;
    t.SetPart(0, 24);
    t.SetPart(1, 59);
    t.SetPart(2, 59);
    QCOMPARE(t.Seconds(), 89999u);
    QCOMPARE(t.AsText(), u"24 H 59 min 59 sec"_s);
}

void TestChronoType::storageBypassesComponents()
{
    TTimeVardule t;
    *t.SecondsStorage() = 3725;
    QCOMPARE(t.Seconds(), 3725u);
    QCOMPARE(Parts(t), u"0,0,0"_s);
    // Setting the total to its own value looks idle, but it is what recomputes the parts after a
    // direct write.
    t.SetSeconds(t.Seconds());
    QCOMPARE(Parts(t), u"1,2,5"_s);
    QCOMPARE(Digits(t), u"0 1 0 2 0 5"_s);
}

QTEST_APPLESS_MAIN(TestChronoType)
#include "tst_uChronoType.moc"
