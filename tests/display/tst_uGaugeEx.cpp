#include "DisplayFixture.h"
#include "uGaugeEx.h"
#include "uScreenSizes.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
constexpr QRgb Black = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Green = 0xFF008000;
constexpr QRgb Lime = 0xFF00FF00;
constexpr QRgb Yellow = 0xFFFFFF00;
constexpr QRgb Red = 0xFFFF0000;

// The gauge under the digits on a 640-pixel display: 638 x 50 with its frame.
std::unique_ptr<TCustomGaugeEx> MakeGauge(int width, int height, qint32 position, qint32 maximum,
                                          bool showPercent)
{
    auto gauge = std::make_unique<TCustomGaugeEx>(nullptr);
    gauge->resize(width, height);
    gauge->SetMaximum(maximum);
    gauge->SetPosition(position);
    gauge->SetShowPercent(showPercent);
    gauge->FitFont();
    return gauge;
}
} // namespace

class TestGaugeEx : public QObject
{
    Q_OBJECT

private slots:
    void percentAndFill_data();
    void percentAndFill();
    void fullAtTheEndOfEveryRun();
    void bands_data();
    void bands();
    void fillEdges_data();
    void fillEdges();
    void invertedText_data();
    void invertedText();
    void fitFont_data();
    void fitFont();
    void settersRepaintOnlyChanges();
    void layerResolution_data();
    void layerResolution();
    void drawsOnlyWhatChanged_data();
    void drawsOnlyWhatChanged();
    void sharpAtDoubleDensity();
    void modesToldApartInGrey();
    void overtimeWordFits_data();
    void overtimeWordFits();
    void modeRedrawsOnce();
};

void TestGaugeEx::percentAndFill_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("fill"); // of 637 pixels
    QTest::newRow("0 of 60") << 0 << 60 << 0 << 0;
    QTest::newRow("1 of 60") << 1 << 60 << 1 << 10;
    QTest::newRow("14 of 60") << 14 << 60 << 23 << 148;
    QTest::newRow("30 of 60") << 30 << 60 << 50 << 318;
    QTest::newRow("59 of 60") << 59 << 60 << 98 << 626;
    QTest::newRow("1 of 3") << 1 << 3 << 33 << 212;
    QTest::newRow("2 of 3") << 2 << 3 << 66 << 424;
    QTest::newRow("97 of 97") << 97 << 97 << 100 << 637;
    QTest::newRow("whole day") << 89999 << 89999 << 100 << 637;
    QTest::newRow("zero maximum") << 0 << 0 << 0 << 0;
    QTest::newRow("past a zero maximum") << 5 << 0 << 0 << 0;
    QTest::newRow("past the maximum") << 70 << 60 << 100 << 637;
    QTest::newRow("negative maximum") << 5 << -60 << 0 << 0;
    QTest::newRow("negative position") << -1 << 60 << 0 << 0;
    QTest::newRow("largest values") << 0x7FFFFFFF << 0x7FFFFFFF << 100 << 637;
}

void TestGaugeEx::percentAndFill()
{
    QFETCH(int, position);
    QFETCH(int, maximum);
    QFETCH(int, percent);
    QFETCH(int, fill);
    QCOMPARE(GaugePercent(position, maximum), percent);
    QCOMPARE(GaugeFillWidth(position, maximum, 637), fill);
}

// Whatever the total of a run, its last second shows a full gauge at 100%.
void TestGaugeEx::fullAtTheEndOfEveryRun()
{
    for (qint32 total = 1; total <= 89999; ++total) {
        if (GaugePercent(total, total) != 100 || GaugeFillWidth(total, total, 637) != 637)
            QFAIL(qPrintable(u"total %1"_s.arg(total)));
    }
}

void TestGaugeEx::bands_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("14") << 14 << 23 << Green;
    QTest::newRow("15") << 15 << 25 << Lime;
    QTest::newRow("30") << 30 << 50 << Yellow;
    QTest::newRow("45") << 45 << 75 << Red;
    QTest::newRow("59") << 59 << 98 << Red;
    QTest::newRow("60") << 60 << 100 << Red;
    QTest::newRow("past the end") << 61 << 100 << Red;
}

void TestGaugeEx::bands()
{
    QFETCH(int, position);
    QFETCH(int, percent);
    QFETCH(QRgb, colour);
    const auto gauge = MakeGauge(638, 50, position, 60, false);
    QCOMPARE(gauge->Percent(), percent);
    const QImage picture = gauge->grab().toImage();
    QCOMPARE(PixelAt(picture, 1, 1), colour);
    QCOMPARE(PixelAt(picture, 5, 25), colour);
    QCOMPARE(PixelAt(picture, 0, 25), Black); // the frame
}

void TestGaugeEx::fillEdges_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("lastBarColumn"); // 0 when there is no bar
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("1 of 60") << 1 << 60 << 9 << Green;
    QTest::newRow("30 of 60") << 30 << 60 << 317 << Yellow;
    QTest::newRow("60 of 60") << 60 << 60 << 636 << Red;
    QTest::newRow("0 of 60") << 0 << 60 << 0 << Green;
    QTest::newRow("zero maximum") << 0 << 0 << 0 << Green;
}

// On the 638 x 50 gauge the bar covers columns 1 to the fill width less one, rows 1 to 48; the
// frame stays black.
void TestGaugeEx::fillEdges()
{
    QFETCH(int, position);
    QFETCH(int, maximum);
    QFETCH(int, lastBarColumn);
    QFETCH(QRgb, colour);
    const auto gauge = MakeGauge(638, 50, position, maximum, false);
    const QImage picture = gauge->grab().toImage();
    for (int y : {1, 25, 48}) {
        if (lastBarColumn > 0) {
            QCOMPARE(PixelAt(picture, 1, y), colour);
            QCOMPARE(PixelAt(picture, lastBarColumn, y), colour);
        }
        if (lastBarColumn < 636)
            QCOMPARE(PixelAt(picture, lastBarColumn + 1, y), White);
        QCOMPARE(PixelAt(picture, 0, y), Black);
        QCOMPARE(PixelAt(picture, 637, y), Black);
    }
    for (int x : {0, 1, 318, 636, 637}) {
        QCOMPARE(PixelAt(picture, x, 0), Black);
        QCOMPARE(PixelAt(picture, x, 49), Black);
    }
}

void TestGaugeEx::invertedText_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QRgb>("band");
    QTest::addColumn<QRgb>("complement");
    QTest::newRow("green") << 14 << Green << 0xFFFF7FFFu;
    QTest::newRow("lime") << 15 << Lime << 0xFFFF00FFu;
    QTest::newRow("yellow") << 30 << Yellow << 0xFF0000FFu;
    QTest::newRow("red") << 45 << Red << 0xFF00FFFFu;
    QTest::newRow("full") << 60 << Red << 0xFF00FFFFu;
    QTest::newRow("no bar") << 0 << White << Black;
}

// The percentage shows every pixel beneath it in its complement: over each band, over the
// background, and nowhere else. A narrow gauge puts the text over the bar at every band.
void TestGaugeEx::invertedText()
{
    QFETCH(int, position);
    QFETCH(QRgb, band);
    QFETCH(QRgb, complement);
    const auto plain = MakeGauge(80, 50, position, 60, false);
    const auto written = MakeGauge(80, 50, position, 60, true);
    const QImage under = plain->grab().toImage();
    const QImage over = written->grab().toImage();

    int overBand = 0;
    for (int y = 0; y < under.height(); ++y) {
        for (int x = 0; x < under.width(); ++x) {
            const QRgb before = PixelAt(under, x, y);
            const QRgb after = PixelAt(over, x, y);
            if (after == before)
                continue;
            if (after != (before ^ 0x00FFFFFFu))
                QFAIL(qPrintable(u"(%1, %2) is not inverted"_s.arg(x).arg(y)));
            if (x == 0 || y == 0 || x == 79 || y == 49)
                QFAIL("text over the frame");
            if (before == band) {
                QCOMPARE(after, complement);
                ++overBand;
            }
        }
    }
    QVERIFY(overBand > 0);
}

void TestGaugeEx::fitFont_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("50") << 50;
    QTest::newRow("100") << 100;
    QTest::newRow("too low") << 5;
}

// The largest bold Arial whose "XX" is less high than the gauge; 6 points when none is.
void TestGaugeEx::fitFont()
{
    QFETCH(int, height);
    TCustomGaugeEx gauge(nullptr);
    gauge.setFont(QFont(u"Times New Roman"_s, 50, QFont::Normal, true));
    gauge.resize(638, height);
    gauge.FitFont();

    const QFont font = gauge.font();
    QVERIFY(font.bold());
    QVERIFY(!font.italic());
    QCOMPARE(QFontInfo(font).family(), u"Liberation Sans"_s);
    const TBltBitmap canvas(QSize(1, 1));
    QFont larger = font;
    larger.setPointSize(font.pointSize() + 1);
    const int fitted = QFontMetrics(font, &canvas).height();
    if (height > 10) {
        QVERIFY(fitted < height);
        QVERIFY(QFontMetrics(larger, &canvas).height() >= height);
    } else {
        QCOMPARE(font.pointSize(), 6);
    }
}

// A changed value is drawn at once, before any event is processed; the same value draws nothing.
void TestGaugeEx::settersRepaintOnlyChanges()
{
    TCustomGaugeEx gauge(nullptr);
    gauge.resize(200, 40);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    QCoreApplication::processEvents();
    TPaintCounter paints(&gauge);

    const std::pair<const char*, std::function<void(bool)>> setters[] = {
        {"position", [&](bool change) { gauge.SetPosition(change ? 10 : 0); }},
        {"maximum", [&](bool change) { gauge.SetMaximum(change ? 50 : 100); }},
        {"background",
         [&](bool change) { gauge.SetBackgroundColor(change ? Qt::gray : Qt::white); }},
        {"percent", [&](bool change) { gauge.SetShowPercent(change); }},
    };
    for (const auto& [name, set] : setters) {
        paints.Count = 0;
        set(false);
        QVERIFY2(paints.Count == 0, name);
        set(true);
        QVERIFY2(paints.Count == 1, name);
        set(true);
        QVERIFY2(paints.Count == 1, name);
    }
    QCOMPARE(PixelAt(gauge.grab().toImage(), 5, 5), 0xFF000000u | Green);
}

void TestGaugeEx::layerResolution_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("dpi");
    QTest::newRow("usual density") << 1.0 << 96;
    QTest::newRow("twice the density") << 2.0 << 192;
}

// A layer measures text at 96 dots per inch whatever the desktop's setting, 96 x r for a screen of
// pixel ratio r, so a point size gives the same pixels everywhere.
void TestGaugeEx::layerResolution()
{
    QFETCH(qreal, ratio);
    QFETCH(int, dpi);
    const TBltBitmap layer(QSize(31, 17), ratio);
    QCOMPARE(layer.size(), QSize(31, 17));
    QCOMPARE(layer.logicalDpiX(), dpi);
    QCOMPARE(layer.logicalDpiY(), dpi);
}

// A run second by second, past its end, on the gauge under a 640-pixel display: each new position
// draws again only the columns whose colour changed and, when the percentage changed, its text;
// what is on screen is then exactly the gauge drawn whole, across every band and every text.
void TestGaugeEx::drawsOnlyWhatChanged_data()
{
    QTest::addColumn<TGaugeMode>("mode");
    QTest::newRow("plain") << TGaugeMode::Plain;
    // The stripes of the new columns meet those already drawn.
    QTest::newRow("hatched") << TGaugeMode::Hatched;
}

void TestGaugeEx::drawsOnlyWhatChanged()
{
    QFETCH(TGaugeMode, mode);
    constexpr int Total = 150;
    const auto gauge = MakeGauge(638, 50, 0, Total, true);
    gauge->SetMode(mode);
    gauge->show();
    QVERIFY(QTest::qWaitForWindowExposed(gauge.get()));
    QCoreApplication::processEvents();
    for (int position = 1; position <= Total + 3; ++position) {
        const int oldPercent = gauge->Percent();
        const int oldFill = GaugeFillWidth(position - 1, Total, 637);
        TPaintCounter paints(gauge.get());
        gauge->SetPosition(position);
        const int fill = GaugeFillWidth(position, Total, 637);
        const QString step = u"position %1"_s.arg(position);
        if (gauge->Percent() == oldPercent) {
            // Only the bar's new columns, nothing of the text or the rest of the bar.
            QVERIFY2(paints.Count == (fill != oldFill ? 1 : 0), qPrintable(step));
            QVERIFY2(paints.Painted.boundingRect().width() <= fill - oldFill, qPrintable(step));
        } else {
            QVERIFY2(paints.Count == 1, qPrintable(step));
        }
        QVERIFY2(OnScreen(*gauge) == DrawnWhole(*gauge), qPrintable(step));
    }
}

// On a screen of twice the density the bar and the text are drawn at its own pixels: the text is
// as crisp as at the usual density (the same few colours, no blend), and not a blown-up copy of
// it (its edges fall between the usual pixels).
void TestGaugeEx::sharpAtDoubleDensity()
{
    const auto gauge = MakeGauge(638, 50, 15, 60, true);
    const QImage single = gauge->grab().toImage();
    const QImage twice = RenderedAt(*gauge, 2);
    QCOMPARE(twice.size(), QSize(1276, 100));
    const QSet<QRgb> colours = ColoursIn(twice, twice.rect());
    QCOMPARE(colours, ColoursIn(single, single.rect()));
    QCOMPARE(colours, QSet<QRgb>({Black, Lime, White})); // the text over white is black
    // The frame is one pixel of the gauge: two device pixels. The bar ends at column 158.
    QCOMPARE(PixelAt(twice, 1, 50), Black);
    QCOMPARE(PixelAt(twice, 2, 50), Lime);
    QCOMPARE(PixelAt(twice, 317, 50), Lime);
    QCOMPARE(PixelAt(twice, 318, 50), White);

    int splitBlocks = 0;
    for (int y = 0; y + 1 < twice.height(); y += 2) {
        for (int x = 0; x + 1 < twice.width(); x += 2) {
            const QRgb corner = twice.pixel(x, y);
            if (twice.pixel(x + 1, y) != corner || twice.pixel(x, y + 1) != corner ||
                twice.pixel(x + 1, y + 1) != corner)
                ++splitBlocks;
        }
    }
    QVERIFY(splitBlocks > 0);
}

namespace {
// A picture as a black-and-white projector shows it: each pixel's grey level alone.
QImage Grey(const QImage& picture)
{
    QImage grey(picture.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            grey.scanLine(y)[x] = uchar(qGray(picture.pixel(x, y)));
    }
    return grey;
}

// The black pixels of a part of a greyscale picture.
int BlackIn(const QImage& grey, const QRect& part)
{
    int black = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x)
            black += grey.scanLine(y)[x] == 0 ? 1 : 0;
    }
    return black;
}
} // namespace

// Half way through a run, in greyscale, as a colour-blind pupil or a black-and-white projector
// shows it: the warning's bar alone has black stripes, and each overtime mode has a bar full to
// the end with its own text, unlike the percentage and unlike each other.
void TestGaugeEx::modesToldApartInGrey()
{
    const auto gauge = MakeGauge(638, 50, 30, 60, true);
    QMap<TGaugeMode, QImage> grey;
    for (TGaugeMode mode :
         {TGaugeMode::Plain, TGaugeMode::Hatched, TGaugeMode::Overtime, TGaugeMode::OvertimeFull}) {
        gauge->SetMode(mode);
        grey[mode] = Grey(gauge->Picture());
    }
    // Left of any text, inside the frame.
    const QRect barStart(1, 1, 16, 48);
    QCOMPARE(BlackIn(grey[TGaugeMode::Plain], barStart), 0);
    QVERIFY(BlackIn(grey[TGaugeMode::Hatched], barStart) > barStart.width() * 8);
    QVERIFY(BlackIn(grey[TGaugeMode::Hatched], barStart) < barStart.width() * 32);
    QCOMPARE(BlackIn(grey[TGaugeMode::Overtime], barStart), 0);
    // The plain and striped bar end half way; in overtime the bar reaches the frame.
    const QRect barEnd(600, 1, 36, 48);
    QCOMPARE(ColoursIn(grey[TGaugeMode::Plain], barEnd),
             ColoursIn(grey[TGaugeMode::Hatched], barEnd));
    QVERIFY(grey[TGaugeMode::Overtime].pixel(620, 3) != grey[TGaugeMode::Plain].pixel(620, 3));
    QCOMPARE(grey[TGaugeMode::Overtime].pixel(620, 3), grey[TGaugeMode::Overtime].pixel(20, 3));

    const QRect text(120, 1, 398, 48);
    QVERIFY(grey[TGaugeMode::Overtime].copy(text) != grey[TGaugeMode::Plain].copy(text));
    QVERIFY(grey[TGaugeMode::OvertimeFull].copy(text) != grey[TGaugeMode::Overtime].copy(text));
    QCOMPARE(BlackIn(grey[TGaugeMode::OvertimeFull], barStart), 0);
}

void TestGaugeEx::overtimeWordFits_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("fullWord");
    const TScreenSize smallest = ScreenSizeAt(0);
    const TScreenSize largest = FullWidthSize(3840, 2160);
    QTest::newRow("640") << QSize(smallest.Width - 2, smallest.GaugeHeight)
                         << u"DÉPASSEMENT MAXIMAL"_s;
    QTest::newRow("1280") << QSize(ScreenSizeAt(4).Width - 2, ScreenSizeAt(4).GaugeHeight)
                          << u"DÉPASSEMENT MAXIMAL"_s;
    QTest::newRow("full width 3840")
        << QSize(largest.Width - 2, largest.GaugeHeight) << u"DÉPASSEMENT MAXIMAL"_s;
    QTest::newRow("narrow") << QSize(540, 50) << u"DÉPASSEMENT MAX."_s;
    QTest::newRow("too narrow for any word at its size") << QSize(150, 50) << u"DÉPASSEMENT"_s;
}

// Each overtime word is written whole across the gauge, never cut by its frame: at the smallest
// and the largest display, the longest word; where it is too long, a shorter one, in a smaller
// font if need be.
void TestGaugeEx::overtimeWordFits()
{
    QFETCH(QSize, size);
    QFETCH(QString, fullWord);
    const auto gauge = MakeGauge(size.width(), size.height(), 30, 60, true);
    const QMap<TGaugeMode, QString> words{{TGaugeMode::Overtime, u"DÉPASSEMENT"_s},
                                          {TGaugeMode::OvertimeFull, fullWord}};
    for (const auto& [mode, word] : words.asKeyValueRange()) {
        gauge->SetMode(mode);
        QCOMPARE(gauge->ShownText(), word);
        // Red everywhere but under the glyphs, which show its complement; none touch the
        // first or last columns of the bar.
        const QImage picture = gauge->Picture();
        const QSet<QRgb> colours =
            ColoursIn(picture, QRect(1, 1, size.width() - 2, size.height() - 2));
        QCOMPARE(colours, QSet<QRgb>({Red, Red ^ 0x00FFFFFFu}));
        for (int x : {1, 2, size.width() - 3, size.width() - 2})
            QCOMPARE(ColoursIn(picture, QRect(x, 1, 1, size.height() - 2)), QSet<QRgb>({Red}));
    }
}

// A new mode composes the gauge whole, in one paint; in overtime a new position draws nothing,
// and back in the plain mode the gauge is again what its position says.
void TestGaugeEx::modeRedrawsOnce()
{
    const auto gauge = MakeGauge(638, 50, 30, 60, true);
    gauge->show();
    QVERIFY(QTest::qWaitForWindowExposed(gauge.get()));
    QCoreApplication::processEvents();
    TPaintCounter paints(gauge.get());
    for (TGaugeMode mode : {TGaugeMode::Hatched, TGaugeMode::Overtime, TGaugeMode::OvertimeFull}) {
        paints.Count = 0;
        gauge->SetMode(mode);
        gauge->SetMode(mode);
        QCOMPARE(paints.Count, 1);
        QCOMPARE(paints.Painted, QRegion(gauge->rect()));
        QCOMPARE(OnScreen(*gauge), DrawnWhole(*gauge));
    }
    paints.Count = 0;
    for (int position : {61, 75, 3600, 10})
        gauge->SetPosition(position);
    QCOMPARE(paints.Count, 0);
    QCOMPARE(gauge->Position(), 10);
    gauge->SetMode(TGaugeMode::Plain);
    QCOMPARE(OnScreen(*gauge), DrawnWhole(*gauge));
    QCOMPARE(gauge->ShownText(), u"16%"_s);
    QCOMPARE(PixelAt(OnScreen(*gauge), 5, 5), Green);
    QCOMPARE(PixelAt(OnScreen(*gauge), 200, 5), White);
}

QTEST_MAIN(TestGaugeEx)
#include "tst_uGaugeEx.moc"
