// The size that fills the chosen screen's width: its grid, worked out from the screen.
#include "uScreenSizes.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The display's height for a size: 16 units of digits, the gauge, and five rows of edges.
int DisplayHeight(const TScreenSize& size)
{
    return 16 * size.DigitUnit + size.GaugeHeight + 5;
}
} // namespace

class TestScreenSizes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullWidth_data();
    void fullWidth();
    void fullWidthMatchesTheFixedUnits();
    void fixedRowsKeepTheirIndex();
};

void TestScreenSizes::fullWidth_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("heightAvailable");
    QTest::addColumn<int>("unit");
    QTest::newRow("640 tall") << 640 << 480 << 12;
    QTest::newRow("800 tall") << 800 << 600 << 15;
    QTest::newRow("1366 tall") << 1366 << 768 << 25;
    QTest::newRow("1920 tall") << 1920 << 1080 << 36;
    QTest::newRow("2560 tall") << 2560 << 1440 << 48;
    QTest::newRow("3840 tall") << 3840 << 2160 << 72;
    // Wide and low: the height limits the unit, the digits are centred in the width.
    QTest::newRow("640 short") << 640 << 200 << 9;
    QTest::newRow("1366 short") << 1366 << 400 << 19;
    QTest::newRow("1920 short") << 1920 << 500 << 24;
    QTest::newRow("3840 short") << 3840 << 600 << 29;
    QTest::newRow("2560 under a tall panel") << 2560 << 900 << 44;
    // Narrower than any fixed size: still six whole digits.
    QTest::newRow("320") << 320 << 240 << 5;
    QTest::newRow("100") << 100 << 1000 << 1;
    QTest::newRow("no room at all") << 0 << 0 << 1;
}

// The digits fit the width with a black column or more on either side, the whole display fits
// the height, and the unit is the largest that does both.
void TestScreenSizes::fullWidth()
{
    QFETCH(int, screenWidth);
    QFETCH(int, heightAvailable);
    QFETCH(int, unit);
    const TScreenSize size = FullWidthSize(screenWidth, heightAvailable);
    QCOMPARE(size.Name, FullWidthScreenSizeName);
    QCOMPARE(size.Width, std::max(screenWidth, FullWidthMinimum));
    QCOMPARE(size.DigitUnit, unit);

    // In window pixels the panel covers columns 1 to W - 2; the boxes run from L + 1 to L + 53u.
    const int firstColumn = size.LeftMargin + 1;
    const int lastColumn = size.LeftMargin + 53 * size.DigitUnit;
    QVERIFY2(firstColumn >= 2, "no black column before the first digit");
    QVERIFY2(lastColumn <= size.Width - 3, "no black column after the last digit");
    // Centred: the margins on either side differ by a pixel at most.
    QVERIFY(qAbs((firstColumn - 1) - (size.Width - 2 - lastColumn)) <= 1);
    // The gauge in the table's proportion, about 25/6 of a unit.
    QVERIFY(qAbs(6 * size.GaugeHeight - 25 * size.DigitUnit) <= 3);

    if (size.DigitUnit > 1)
        QVERIFY(DisplayHeight(size) <= heightAvailable);
    // One unit more would not fit, in width or in height.
    const bool widerFits = 53 * (size.DigitUnit + 1) + 4 <= size.Width;
    const bool tallerFits =
        16 * (size.DigitUnit + 1) + (25 * (size.DigitUnit + 1) + 3) / 6 + 5 <= heightAvailable;
    QVERIFY(!(widerFits && tallerFits));
}

// On a screen as wide as a fixed size, the full width takes that size's unit.
void TestScreenSizes::fullWidthMatchesTheFixedUnits()
{
    for (const TScreenSize& fixed : ScreenSizes) {
        const TScreenSize full = FullWidthSize(fixed.Width, 2 * fixed.Width);
        QCOMPARE(full.DigitUnit, fixed.DigitUnit);
        QCOMPARE(full.Width, fixed.Width);
    }
}

// The full-width size is a stored index of its own; the table's rows keep theirs.
void TestScreenSizes::fixedRowsKeepTheirIndex()
{
    QCOMPARE(FullWidthScreenSize, int(ScreenSizes.size()));
    QCOMPARE(FullWidthScreenSizeName, u"Largeur de l'écran");
    for (int row = 0; row < int(ScreenSizes.size()); ++row)
        QCOMPARE(ScreenSizeAt(row).Width, ScreenSizes[size_t(row)].Width);
    QCOMPARE(ScreenSizeAt(-1).Width, 800);
}

QTEST_GUILESS_MAIN(TestScreenSizes)
#include "tst_uScreenSizes.moc"
