#include "DisplayFixture.h"
#include "uBoxNumber.h"
#include "uVarduleError.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
constexpr QRgb Black = 0xFF000000;
constexpr QRgb Lime = 0xFF00FF00;

// The middle of each segment in grid units (twice, to keep halves whole), named a to g:
// top, upper right, lower right, bottom, lower left, upper left, middle.
struct TProbe
{
    char Name;
    int X2;
    int Y2;
};
constexpr TProbe Probes[] = {{'a', 8, 2},  {'b', 14, 9}, {'c', 14, 23}, {'d', 8, 30},
                             {'e', 2, 23}, {'f', 2, 9},  {'g', 8, 16}};
} // namespace

class TBoxNumberTest : public QObject
{
    Q_OBJECT

private slots:
    void segments_data();
    void segments();
    void sizes_data();
    void sizes();
    void rejectsNonDigits_data();
    void rejectsNonDigits();
    void drawsOnlyChanges();
};

void TBoxNumberTest::segments_data()
{
    QTest::addColumn<int>("screenSize");
    QTest::addColumn<int>("digit");
    QTest::addColumn<QString>("lit");
    const char* const lit[] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                               "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    for (int screenSize : {0, 4}) {
        for (int digit = 0; digit <= 9; ++digit) {
            QTest::addRow("size %d, digit %d", screenSize, digit)
                << screenSize << digit << QString::fromLatin1(lit[digit]);
        }
    }
}

// Each digit lights exactly its segments, lime on black, and the magenta key never shows.
void TBoxNumberTest::segments()
{
    QFETCH(int, screenSize);
    QFETCH(int, digit);
    QFETCH(QString, lit);
    TBoxNumber box(nullptr, DigitUnitOf(screenSize));
    box.SetCurrentNumber(quint8(digit)); // a new box already shows 0
    QCOMPARE(box.CurrentNumber(), digit);

    const QImage picture = box.grab().toImage();
    const int u = screenSize == 0 ? 12 : 24;
    for (const TProbe& probe : Probes) {
        const QRgb expected = lit.contains(QLatin1Char(probe.Name)) ? Lime : Black;
        QCOMPARE(PixelAt(picture, probe.X2 * u / 2, probe.Y2 * u / 2), expected);
    }
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = PixelAt(picture, x, y);
            if (pixel != Black && pixel != Lime)
                QFAIL(qPrintable(u"colour %1 at (%2, %3)"_s.arg(pixel, 0, 16).arg(x).arg(y)));
        }
    }
    // Neighbouring tips meet on a dark pixel, so segments never run into one another.
    if (lit.contains(u'f') && lit.contains(u'g'))
        QCOMPARE(PixelAt(picture, u, 8 * u), Black);
}

void TBoxNumberTest::sizes_data()
{
    QTest::addColumn<int>("screenSize");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("horizontal");
    QTest::addColumn<QSize>("vertical");
    QTest::newRow("640") << 0 << QSize(96, 192) << QSize(96, 24) << QSize(24, 96);
    QTest::newRow("1280") << 4 << QSize(192, 384) << QSize(192, 48) << QSize(48, 192);
    QTest::newRow("unknown index uses 800")
        << 9 << QSize(120, 240) << QSize(120, 30) << QSize(30, 120);
}

void TBoxNumberTest::sizes()
{
    QFETCH(int, screenSize);
    QFETCH(QSize, box);
    QFETCH(QSize, horizontal);
    QFETCH(QSize, vertical);
    TBoxNumber number(nullptr, DigitUnitOf(screenSize));
    QCOMPARE(number.size(), box);
    QCOMPARE(number.Segment().SegmentBitmap(TSegmentKind::Horizontal).size(), horizontal);
    QCOMPARE(number.Segment().SegmentBitmap(TSegmentKind::Vertical).size(), vertical);
}

void TBoxNumberTest::rejectsNonDigits_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("10") << 10;
    QTest::newRow("255") << 255;
}

void TBoxNumberTest::rejectsNonDigits()
{
    QFETCH(int, value);
    TBoxNumber box(nullptr, DigitUnitOf(0));
    box.SetCurrentNumber(4);
    const QImage before = box.grab().toImage();
    try {
        box.SetCurrentNumber(quint8(value));
        QFAIL("no error raised");
    } catch (const EVarduleError& error) {
        QCOMPARE(error.Message(),
                 u"Attention TBoxNumber.CurrentNumber est un nombre [0..9] et non un chiffre."_s);
    }
    QCOMPARE(box.CurrentNumber(), 4);
    QCOMPARE(box.grab().toImage(), before);
}

// A shown box redraws at once when its digit changes, and not at all when it does not.
void TBoxNumberTest::drawsOnlyChanges()
{
    TBoxNumber box(nullptr, DigitUnitOf(0));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCoreApplication::processEvents();
    TPaintCounter paints(&box);

    box.SetCurrentNumber(0);
    QCOMPARE(paints.Count, 0);
    box.SetCurrentNumber(7);
    QCOMPARE(paints.Count, 1); // synchronously, before any event processing
    box.SetCurrentNumber(7);
    QCOMPARE(paints.Count, 1);
}

QTEST_MAIN(TBoxNumberTest)
#include "tst_BoxNumber.moc"
