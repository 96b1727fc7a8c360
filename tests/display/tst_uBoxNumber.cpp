#include "DisplayFixture.h"
#include "uBoxNumber.h"
#include "uDisplayPalette.h"
#include "uScreenSizes.h"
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

class TestBoxNumber : public QObject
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
    void drawsOnlyChangedSegments();
    void sharpAtDoubleDensity();
    void litColour_data();
    void litColour();
    void hiddenSegments();
};

void TestBoxNumber::segments_data()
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
void TestBoxNumber::segments()
{
    QFETCH(int, screenSize);
    QFETCH(int, digit);
    QFETCH(QString, lit);
    TBoxNumber box(nullptr, ScreenSizeAt(screenSize).DigitUnit);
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

void TestBoxNumber::sizes_data()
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

void TestBoxNumber::sizes()
{
    QFETCH(int, screenSize);
    QFETCH(QSize, box);
    QFETCH(QSize, horizontal);
    QFETCH(QSize, vertical);
    TBoxNumber number(nullptr, ScreenSizeAt(screenSize).DigitUnit);
    QCOMPARE(number.size(), box);
    QCOMPARE(number.Segment().SegmentBitmap(TSegmentKind::Horizontal).size(), horizontal);
    QCOMPARE(number.Segment().SegmentBitmap(TSegmentKind::Vertical).size(), vertical);
}

void TestBoxNumber::rejectsNonDigits_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("10") << 10;
    QTest::newRow("255") << 255;
}

void TestBoxNumber::rejectsNonDigits()
{
    QFETCH(int, value);
    TBoxNumber box(nullptr, ScreenSizeAt(0).DigitUnit);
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
void TestBoxNumber::drawsOnlyChanges()
{
    TBoxNumber box(nullptr, ScreenSizeAt(0).DigitUnit);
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

// Every change of digit, on a shown box: only the segments that light up or go out are drawn
// again, and the box on screen is then exactly the box drawn whole.
void TestBoxNumber::drawsOnlyChangedSegments()
{
    const int u = ScreenSizeAt(0).DigitUnit;
    TBoxNumber box(nullptr, u);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCoreApplication::processEvents();
    for (int from = 0; from <= 9; ++from) {
        for (int to = 0; to <= 9; ++to) {
            if (to == from)
                continue;
            box.SetCurrentNumber(quint8(from));
            TPaintCounter paints(&box);
            box.SetCurrentNumber(quint8(to));
            const QString step = u"%1 to %2"_s.arg(from).arg(to);
            QVERIFY2(paints.Count == 1, qPrintable(step));
            for (int bit = 0; bit < 7; ++bit) {
                const bool changed =
                    ((SegmentMasks[size_t(from)] ^ SegmentMasks[size_t(to)]) & (1u << bit)) != 0;
                const QPoint middle(Probes[bit].X2 * u / 2, Probes[bit].Y2 * u / 2);
                QVERIFY2(paints.Painted.contains(middle) == changed,
                         qPrintable(step + u", segment "_s + QLatin1Char(Probes[bit].Name)));
            }
            QVERIFY2(OnScreen(box) == DrawnWhole(box), qPrintable(step));
        }
    }
}

// On a screen of twice the density the segments are drawn at its own pixels: only lime and
// black, and the rim along a segment's straight edge is one device pixel, not two.
void TestBoxNumber::sharpAtDoubleDensity()
{
    const int u = ScreenSizeAt(0).DigitUnit;
    TBoxNumber box(nullptr, u);
    box.SetCurrentNumber(8);
    const QImage picture = RenderedAt(box, 2);
    QCOMPARE(picture.size(), 2 * QSize(DigitBoxWidthUnits * u, DigitBoxHeightUnits * u));
    QCOMPARE(ColoursIn(picture, picture.rect()), QSet<QRgb>({Black, Lime}));
    const int middle = 8 * u;                            // of the top segment, in device pixels
    QCOMPARE(PixelAt(picture, middle, 0), Black);        // its rim
    QCOMPARE(PixelAt(picture, middle, 1), Lime);         // already inside
    QCOMPARE(PixelAt(picture, middle, 4 * u - 1), Lime); // its last row
    QCOMPARE(PixelAt(picture, middle, 4 * u), Black);    // the box beneath
    // The box drawn once more at the usual density is the picture it always was.
    QCOMPARE(PixelAt(DrawnWhole(box), 4 * u, 1), Lime);
    QCOMPARE(PixelAt(DrawnWhole(box), 4 * u, 0), Black);
}

void TestBoxNumber::litColour_data()
{
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("amber") << DisplayPalette::SegmentWarning;
    QTest::newRow("red") << DisplayPalette::SegmentOvertime;
    QTest::newRow("back to lime") << Lime;
}

// A new colour redraws the whole box at once, in one paint; the digits after it draw only their
// changed segments, in the new colour, at either density.
void TestBoxNumber::litColour()
{
    QFETCH(QRgb, colour);
    const int u = ScreenSizeAt(0).DigitUnit;
    TBoxNumber box(nullptr, u);
    box.SetLitColour(colour == Lime ? DisplayPalette::SegmentOvertime : Lime);
    box.SetCurrentNumber(8);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCoreApplication::processEvents();

    TPaintCounter paints(&box);
    box.SetLitColour(colour);
    QCOMPARE(box.LitColour(), colour);
    QCOMPARE(paints.Count, 1);
    QCOMPARE(paints.Painted, QRegion(box.rect()));
    box.SetLitColour(colour);
    QCOMPARE(paints.Count, 1);
    QCOMPARE(ColoursIn(OnScreen(box), box.rect()), QSet<QRgb>({Black, colour}));

    box.SetCurrentNumber(4);
    QCOMPARE(OnScreen(box), DrawnWhole(box));
    QCOMPARE(PixelAt(OnScreen(box), 4 * u, 8 * u), colour); // the middle segment, in 4
    const QImage twice = RenderedAt(box, 2);
    QCOMPARE(ColoursIn(twice, twice.rect()), QSet<QRgb>({Black, colour}));
}

// Hidden, the lit segments go at once and the box is its bare ground; a digit arriving meanwhile
// draws nothing yet, and shows when the segments come back.
void TestBoxNumber::hiddenSegments()
{
    const int u = ScreenSizeAt(0).DigitUnit;
    TBoxNumber box(nullptr, u);
    box.SetCurrentNumber(8);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCoreApplication::processEvents();

    TPaintCounter paints(&box);
    box.SetSegmentsShown(false);
    QCOMPARE(paints.Count, 1);
    QCOMPARE(ColoursIn(OnScreen(box), box.rect()), QSet<QRgb>({Black}));
    box.SetCurrentNumber(3);
    QCOMPARE(paints.Count, 1);
    QCOMPARE(box.CurrentNumber(), 3);

    box.SetSegmentsShown(true);
    QCOMPARE(paints.Count, 2);
    TBoxNumber three(nullptr, u);
    three.SetCurrentNumber(3);
    QCOMPARE(OnScreen(box), DrawnWhole(three));
}

QTEST_MAIN(TestBoxNumber)
#include "tst_uBoxNumber.moc"
