// The screen sizes by their stored index, and the size that fills the chosen screen's width: its
// grid, worked out from the screen.
#include "uScreenSizes.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestScreenSizes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullWidth_data();
    void fullWidth();
    void fullWidthMatchesTheFixedUnits();
    void storedIndex_data();
    void storedIndex();
    void fullWidthIndex();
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
    const int firstColumn = size.LeftMargin + DisplayEdge;
    const int lastColumn = size.LeftMargin + DigitsWidthUnits * size.DigitUnit;
    QVERIFY2(firstColumn >= 2, "no black column before the first digit");
    QVERIFY2(lastColumn <= size.Width - 3, "no black column after the last digit");
    // Centred: the margins on either side differ by a pixel at most.
    QVERIFY(qAbs((firstColumn - 1) - (size.Width - 2 - lastColumn)) <= 1);
    // The gauge in the table's proportion, about 25/6 of a unit.
    QVERIFY(qAbs(6 * size.GaugeHeight - 25 * size.DigitUnit) <= 3);

    if (size.DigitUnit > 1)
        QVERIFY(DisplayHeight(size.DigitUnit, size.GaugeHeight) <= heightAvailable);
    // One unit more would not fit, in width or in height.
    const int larger = size.DigitUnit + 1;
    const bool widerFits =
        DigitsWidthUnits * larger + 2 * (DisplayEdge + FullWidthDigitMargin) <= size.Width;
    const bool tallerFits = DisplayHeight(larger, (25 * larger + 3) / 6) <= heightAvailable;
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

void TestScreenSizes::storedIndex_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("unit");
    // Settings files keep the index: each must go on meaning the same size.
    QTest::newRow("0") << 0 << 0 << 640 << u"640x480"_s << 12;
    QTest::newRow("1") << 1 << 1 << 800 << u"800x600"_s << 15;
    QTest::newRow("2") << 2 << 2 << 1024 << u"1024x768"_s << 19;
    QTest::newRow("3") << 3 << 3 << 1152 << u"1152x864"_s << 21;
    QTest::newRow("4") << 4 << 4 << 1280 << u"1280x1024"_s << 24;
    // Anything else reads the 800-pixel row, never past the table's end.
    QTest::newRow("negative") << -1 << 1 << 800 << u"800x600"_s << 15;
    QTest::newRow("5, the full width: no row") << 5 << 1 << 800 << u"800x600"_s << 15;
    QTest::newRow("far past the end") << 255 << 1 << 800 << u"800x600"_s << 15;
}

// A stored index gives its row of the table, and a row's width gives its index back.
void TestScreenSizes::storedIndex()
{
    QFETCH(int, stored);
    QFETCH(int, row);
    QFETCH(int, width);
    QFETCH(QString, name);
    QFETCH(int, unit);
    QCOMPARE(ScreenSizeRow(stored), row);
    const TScreenSize& size = ScreenSizeAt(stored);
    QCOMPARE(size.Width, width);
    QCOMPARE(size.Name.toString(), name);
    QCOMPARE(size.DigitUnit, unit);
    QCOMPARE(ScreenSizeOfWidth(width), row);
    // A screen of another width than the table's has no index.
    QCOMPARE(ScreenSizeOfWidth(width + 1), -1);
}

// The full width is stored as the index after the table's rows, and offered under its own name.
void TestScreenSizes::fullWidthIndex()
{
    QCOMPARE(FullWidthScreenSize, 5);
    QCOMPARE(FullWidthScreenSizeName, u"Largeur de l'écran");
}

QTEST_GUILESS_MAIN(TestScreenSizes)
#include "tst_uScreenSizes.moc"
