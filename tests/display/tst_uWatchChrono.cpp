#include "DisplayFixture.h"
#include "uBoxNumber.h"
#include "uChronoMessages.h"
#include "uDisplayPalette.h"
#include "uGaugeEx.h"
#include "uImage.h"
#include "uRunPhaseLook.h"
#include "uVarduleError.h"
#include "uWatchChrono.h"

#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
constexpr QRgb Black = 0xFF000000;
constexpr QRgb Lime = 0xFF00FF00;
constexpr QRgb Red = 0xFFFF0000;

QString Shown(const TWatchChrono& watch)
{
    QString digits;
    for (int k = 0; k < 6; ++k)
        digits += QString::number(watch.Digits(k)->CurrentNumber());
    return digits;
}

using TLefts = QList<int>;
using TPhases = QList<TRunPhase>;

void SendPhase(TWatchChrono& watch, TRunPhase phase)
{
    PostChronoMessage(&watch, WM_CHRONO_PHASE, TPhaseReached{phase});
    QCoreApplication::sendPostedEvents(&watch);
}

// The colour of the top segment of each box, as drawn (every box shows 8 in these tests).
QList<QRgb> TopSegments(TWatchChrono& watch, const QImage& picture)
{
    QList<QRgb> colours;
    const int u = watch.Layout().Unit;
    for (int k = 0; k < 6; ++k) {
        const QRect box = watch.Digits(k)->geometry();
        colours.append(PixelAt(picture, box.left() + 4 * u, box.top() + u));
    }
    return colours;
}

QList<QRgb> Six(QRgb colour)
{
    return QList<QRgb>(6, colour);
}

// Lets the end flash's timer go off now, as it would at the end of its step.
void StepFlash(TWatchChrono& watch)
{
    QVERIFY(watch.FlashTimer()->isActive());
    QTimerEvent tick(watch.FlashTimer()->timerId());
    QCoreApplication::sendEvent(watch.FlashTimer(), &tick);
}

// A picture's grey levels alone, as a black-and-white projector shows it.
QImage Grey(const QImage& picture)
{
    QImage grey(picture.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            grey.scanLine(y)[x] = uchar(qGray(picture.pixel(x, y)));
    }
    return grey;
}
} // namespace

class TestWatchChrono : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void picture_data();
    void picture();
    void refusesInput();
    void startPicture_data();
    void startPicture();
    void digitMessages_data();
    void digitMessages();
    void progressMessage();
    void digitAboveNine();
    void runDrawnAsWhole();
    void setScreenSize_data();
    void setScreenSize();
    void sharpAtDoubleDensity();
    void phaseLook_data();
    void phaseLook();
    void phasesToldApartInGrey_data();
    void phasesToldApartInGrey();
    void overtimeKeepsGaugeFull();
    void unknownPhaseIgnored();
    void resetAfterOvertime();
    void flashSteps();
    void endFlash_data();
    void endFlash();
};

void TestWatchChrono::geometry_data()
{
    QTest::addColumn<int>("screenSize");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("background");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<TLefts>("boxLefts");
    QTest::addColumn<TLefts>("colons");
    QTest::addColumn<QRect>("gauge");
    QTest::newRow("640") << 0 << QSize(640, 247) << QRect(1, 1, 638, 194) << QSize(96, 192)
                         << TLefts{2, 110, 218, 326, 434, 542} << TLefts{206, 422}
                         << QRect(1, 196, 638, 50);
    QTest::newRow("1024") << 2 << QSize(1024, 389) << QRect(1, 1, 1022, 306) << QSize(152, 304)
                          << TLefts{9, 180, 351, 522, 693, 864} << TLefts{332, 674}
                          << QRect(1, 308, 1022, 80);
    QTest::newRow("1280") << 4 << QSize(1280, 489) << QRect(1, 1, 1278, 386) << QSize(192, 384)
                          << TLefts{5, 221, 437, 653, 869, 1085} << TLefts{413, 845}
                          << QRect(1, 388, 1278, 100);
    QTest::newRow("unknown index uses 800")
        << 7 << QSize(800, 308) << QRect(1, 1, 798, 242) << QSize(120, 240)
        << TLefts{3, 138, 273, 408, 543, 678} << TLefts{258, 528} << QRect(1, 244, 798, 63);
}

void TestWatchChrono::geometry()
{
    QFETCH(int, screenSize);
    QFETCH(QSize, window);
    QFETCH(QRect, background);
    QFETCH(QSize, box);
    QFETCH(TLefts, boxLefts);
    QFETCH(TLefts, colons);
    QFETCH(QRect, gauge);
    TWatchChrono watch(nullptr, ScreenSizeAt(screenSize), DisplayRun());
    QCOMPARE(watch.geometry(), QRect(QPoint(0, 0), window));
    QCOMPARE(watch.Background()->geometry(), background);
    QCOMPARE(watch.Gauge()->geometry(), gauge);
    for (int k = 0; k < 6; ++k)
        QCOMPARE(watch.Digits(k)->geometry(), QRect(QPoint(boxLefts[k], 1), box));
    for (int colon = 0; colon < 2; ++colon)
        QCOMPARE(watch.Layout().ColonLefts[size_t(colon)], colons[colon]);
}

void TestWatchChrono::picture_data()
{
    QTest::addColumn<int>("screenSize");
    QTest::addColumn<QSize>("screen"); // for the full width
    QTest::newRow("640") << 0 << QSize();
    QTest::newRow("1280") << 4 << QSize();
    QTest::newRow("full width 1366") << FullWidthScreenSize << QSize(1366, 768);
    QTest::newRow("full width 1920") << FullWidthScreenSize << QSize(1920, 1080);
    QTest::newRow("full width 3840") << FullWidthScreenSize << QSize(3840, 2160);
    QTest::newRow("full width 2560, low") << FullWidthScreenSize << QSize(2560, 600);
}

// Samples the composed window: the button-face margins, the black panel, the red colon dots
// within their squares, the digits above the panel and the gauge's frame.
void TestWatchChrono::picture()
{
    QFETCH(int, screenSize);
    QFETCH(QSize, screen);
    const TScreenSize size = screenSize == FullWidthScreenSize
                                 ? FullWidthSize(screen.width(), screen.height())
                                 : ScreenSizeAt(screenSize);
    // Every segment lit.
    TWatchChrono watch(nullptr, size, DisplayRun(TCountDirection::Down, 8 * 3600 + 8 * 60 + 8));
    const QImage picture = watch.grab().toImage();
    const int u = watch.Layout().Unit;
    QCOMPARE(u, size.DigitUnit);
    if (screen.isValid()) {
        QCOMPARE(watch.width(), screen.width());
        QVERIFY(watch.height() <= screen.height());
        // A black column or more between the panel's edges and the digits.
        QVERIFY(watch.Digits(0)->geometry().left() >= 2);
        for (int x = 1; x < watch.Digits(0)->geometry().left(); ++x)
            QCOMPARE(PixelAt(picture, x, u), Black);
    }
    const int w = watch.width();
    const int h = watch.height();
    const QRgb face = DisplayPalette::Margin().rgb();
    QVERIFY(face != Black);

    // The first row under the boxes, and the row between the panel and the gauge.
    const int underBoxes = DisplayEdge + DigitBoxHeightUnits * u;
    const int gap = underBoxes + PanelRowsUnderDigits;
    for (const QPoint& margin :
         {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1),
          QPoint(w / 2, gap), QPoint(0, gap), QPoint(w / 2, 0), QPoint(w / 2, h - 1)})
        QCOMPARE(PixelAt(picture, margin.x(), margin.y()), face);
    // The panel's rows under the boxes and its columns after the last box.
    const int lastBoxRight = watch.Digits(5)->geometry().right();
    for (int y = underBoxes; y < gap; ++y)
        QCOMPARE(PixelAt(picture, w / 2, y), Black);
    QVERIFY(lastBoxRight <= w - 3);
    for (int x = lastBoxRight + 1; x <= w - 2; ++x)
        QCOMPARE(PixelAt(picture, x, u), Black);
    if (screenSize == 4)
        QCOMPARE(lastBoxRight, 1276);

    for (int colon = 0; colon < 2; ++colon) {
        for (int dot = 0; dot < 2; ++dot) {
            // The square in window pixels: the background sits at (1, 1).
            const QRect square = watch.Layout().ColonSquare(colon, dot).translated(1, 1);
            QCOMPARE(PixelAt(picture, square.center().x(), square.center().y()), Red);
            QCOMPARE(PixelAt(picture, square.center().x(), square.top() - 1), Black);
            QCOMPARE(PixelAt(picture, square.center().x(), square.bottom() + 1), Black);
            QCOMPARE(PixelAt(picture, square.left() - 1, square.center().y()), Black);
            QCOMPARE(PixelAt(picture, square.left(), square.top()), Black);
        }
    }
    for (int k = 0; k < 6; ++k) {
        const QRect box = watch.Digits(k)->geometry();
        QCOMPARE(PixelAt(picture, box.left() + 4 * u, box.top() + u), Lime); // top segment
        QCOMPARE(PixelAt(picture, box.left(), box.top()), Black);
    }
    const QRect gauge = watch.Gauge()->geometry();
    QCOMPARE(PixelAt(picture, gauge.left(), gauge.top()), Black);
    QCOMPARE(PixelAt(picture, gauge.right(), gauge.bottom()), Black);
    QCOMPARE(PixelAt(picture, gauge.left() + 2, gauge.top() + 2), face);
    QCOMPARE(watch.Gauge()->Position(), 0);
    QVERIFY(watch.Gauge()->ShowPercent());
    QCOMPARE(watch.Gauge()->BackgroundColor(), DisplayPalette::Margin());
}

// The display is only looked at: no frame, above the others, no pointer, no focus, no input.
void TestWatchChrono::refusesInput()
{
    TWatchChrono watch(nullptr, ScreenSizeAt(0), DisplayRun());
    const Qt::WindowFlags flags = watch.windowFlags();
    QVERIFY(watch.isWindow());
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(watch.testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(watch.cursor().shape(), Qt::BlankCursor);
    QCOMPARE(watch.Digits(3)->cursor().shape(), Qt::BlankCursor);
    QVERIFY(!watch.isEnabled());
}

void TestWatchChrono::startPicture_data()
{
    QTest::addColumn<int>("typeInc");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("shown");
    QTest::newRow("up") << 0 << 5025 << u"000000"_s;
    QTest::newRow("down") << 1 << 5025 << u"012345"_s;
    QTest::newRow("down, any non-zero direction") << -3 << 86399 << u"235959"_s;
    QTest::newRow("zero total") << 1 << 0 << u"000000"_s;
}

// The window opens on the start picture with the gauge empty and its maximum the total; after a
// run, ResetDigits brings the same picture back.
void TestWatchChrono::startPicture()
{
    QFETCH(int, typeInc);
    QFETCH(int, total);
    QFETCH(QString, shown);
    TWatchChrono watch(nullptr, ScreenSizeAt(0),
                       DisplayRun(CountDirectionOf(typeInc), quint32(total)));
    QCOMPARE(Shown(watch), shown);
    QCOMPARE(watch.Gauge()->Position(), 0);
    QCOMPARE(watch.Gauge()->Maximum(), total);
    QCOMPARE(watch.Gauge()->Percent(), 0);

    for (int k = 0; k < 6; ++k)
        watch.Digits(k)->SetCurrentNumber(quint8((k + 7) % 10));
    watch.ResetDigits();
    QCOMPARE(Shown(watch), shown);
    // The picture is what the numbers say: the hours' units box of "012345" lights no top.
    const QImage hoursUnits = watch.Digits(1)->grab().toImage();
    QCOMPARE(PixelAt(hoursUnits, 4 * 12, 12), shown[1] == u'1' ? Black : Lime);
}

void TestWatchChrono::digitMessages_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("seconds units") << 5 << qint64(7) << u"000007"_s;
    QTest::newRow("hours tens") << 0 << qint64(2) << u"200000"_s;
    QTest::newRow("index past the digits") << 6 << qint64(3) << u"000000"_s;
    QTest::newRow("largest index") << 255 << qint64(3) << u"000000"_s;
}

// Posted digit messages reach the right box through the event queue, as the engine sends them.
void TestWatchChrono::digitMessages()
{
    QFETCH(int, index);
    QFETCH(qint64, value);
    QFETCH(QString, shown);
    TWatchChrono watch(nullptr, ScreenSizeAt(0), DisplayRun());
    PostChronoMessage(&watch, WM_CHRONO_DIGIT, TDigitShown{quint8(index), quint8(value)});
    QCoreApplication::sendPostedEvents(&watch);
    QCOMPARE(Shown(watch), shown);
}

// A progress message sets the gauge and draws it at once.
void TestWatchChrono::progressMessage()
{
    TWatchChrono watch(nullptr, ScreenSizeAt(0), DisplayRun(TCountDirection::Up, 60));
    watch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&watch));
    QCoreApplication::processEvents();
    TPaintCounter gaugePaints(watch.Gauge());
    TPaintCounter digitPaints(watch.Digits(5));

    PostChronoMessage(&watch, WM_CHRONO_PROGRESS, TProgress{quint32(30)});
    PostChronoMessage(&watch, WM_CHRONO_DIGIT, TDigitShown{quint8(5), quint8(1)});
    QCoreApplication::sendPostedEvents(&watch);
    QCOMPARE(watch.Gauge()->Position(), 30);
    QCOMPARE(watch.Gauge()->Percent(), 50);
    QCOMPARE(gaugePaints.Count, 1);
    QCOMPARE(digitPaints.Count, 1);
    const QImage gauge = watch.Gauge()->grab().toImage();
    QCOMPARE(PixelAt(gauge, 5, 5), 0xFFFFFF00u); // yellow, the third quarter
}

// A digit above 9 raises the box's error; the box keeps its digit and later messages still work.
void TestWatchChrono::digitAboveNine()
{
    TWatchChrono watch(nullptr, ScreenSizeAt(0), DisplayRun());
    QVERIFY_THROWS_EXCEPTION(
        EVarduleError,
        watch.Receive(TChronoMessage(WM_CHRONO_DIGIT, TDigitShown{quint8(3), quint8(10)})));
    QCOMPARE(Shown(watch), u"000000"_s);
    QVERIFY(watch.Receive(TChronoMessage(WM_CHRONO_DIGIT, TDigitShown{quint8(3), quint8(4)})));
    QCOMPARE(Shown(watch), u"000400"_s);
    QVERIFY(!watch.Receive(TChronoMessage(WM_CHRONO_FINISHED)));
}

// A run counting down, second by second as the engine posts it, on a shown display: what is on
// screen after each second is exactly the display drawn whole.
void TestWatchChrono::runDrawnAsWhole()
{
    constexpr quint32 Total = 3 * 60 + 5;
    TWatchChrono watch(nullptr, ScreenSizeAt(0), DisplayRun(TCountDirection::Down, Total));
    watch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&watch));
    QCoreApplication::processEvents();
    std::array<quint8, 6> shown = DigitsOf(Total);
    for (quint32 k = 1; k <= Total; ++k) {
        PostChronoMessage(&watch, WM_CHRONO_PROGRESS, TProgress{quint32(k)});
        const std::array<quint8, 6> now = DigitsOf(Total - k);
        for (int d = 5; d >= 0; --d) {
            if (now[size_t(d)] != shown[size_t(d)])
                PostChronoMessage(&watch, WM_CHRONO_DIGIT,
                                  TDigitShown{quint8(d), quint8(now[size_t(d)])});
        }
        shown = now;
        QCoreApplication::sendPostedEvents(&watch);
        if (k % 7 == 0 || k + 2 >= Total)
            QVERIFY2(OnScreen(watch) == DrawnWhole(watch), qPrintable(u"second %1"_s.arg(k)));
    }
}

void TestWatchChrono::setScreenSize_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<int>("to"); // a fixed size, or the full width of 1366 x 768
    QTest::newRow("3840 to 640") << QSize(3840, 2160) << 0;
    QTest::newRow("1920 to 1280") << QSize(1920, 1080) << 4;
    QTest::newRow("640 to 1366") << QSize(640, 480) << int(FullWidthScreenSize);
}

// The projector goes during a run and the display moves to another screen: laid out again in
// place, it is the display a fresh window of that size would show, with the same digits and the
// same gauge, on screen too.
void TestWatchChrono::setScreenSize()
{
    QFETCH(QSize, from);
    QFETCH(int, to);
    const TScreenSize size =
        to == FullWidthScreenSize ? FullWidthSize(1366, 768) : ScreenSizeAt(to);
    const TRunSettings run = DisplayRun(TCountDirection::Up, 3600);
    TWatchChrono watch(nullptr, FullWidthSize(from.width(), from.height()), run);
    watch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&watch));
    QCoreApplication::processEvents();
    const std::array<quint8, 6> digits = DigitsOf(37 * 60 + 48);
    for (int d = 0; d < 6; ++d)
        watch.Receive(
            TChronoMessage(WM_CHRONO_DIGIT, TDigitShown{quint8(d), quint8(digits[size_t(d)])}));
    watch.Receive(TChronoMessage(WM_CHRONO_PROGRESS, TProgress{quint32(37 * 60 + 48)}));

    watch.SetScreenSize(size);
    QCoreApplication::processEvents();
    TWatchChrono fresh(nullptr, size, run);
    for (int d = 0; d < 6; ++d)
        fresh.Digits(d)->SetCurrentNumber(digits[size_t(d)]);
    fresh.Gauge()->SetPosition(37 * 60 + 48);

    QCOMPARE(watch.size(), fresh.size());
    QCOMPARE(watch.pos(), QPoint(0, 0));
    QCOMPARE(watch.Layout().Digits, fresh.Layout().Digits);
    QCOMPARE(watch.Gauge()->geometry(), fresh.Gauge()->geometry());
    QCOMPARE(watch.Gauge()->Maximum(), 3600);
    QCOMPARE(watch.Gauge()->font(), fresh.Gauge()->font());
    QCOMPARE(Shown(watch), u"003748"_s);
    QVERIFY(QTest::qWaitFor([&] { return OnScreen(watch).size() == watch.size(); }));
    const QImage expected = DrawnWhole(fresh);
    QCOMPARE(DrawnWhole(watch), expected);
    QCOMPARE(OnScreen(watch), expected);

    // And the run goes on at the new size.
    watch.Receive(TChronoMessage(WM_CHRONO_DIGIT, TDigitShown{quint8(5), quint8(9)}));
    QCOMPARE(Shown(watch), u"003749"_s);
    QCOMPARE(OnScreen(watch), DrawnWhole(watch));
}

// On a screen of twice the density the whole display is drawn at its own pixels: only the
// colours of the usual picture, and the colon dots' rims one device pixel wide.
void TestWatchChrono::sharpAtDoubleDensity()
{
    TWatchChrono watch(nullptr, ScreenSizeAt(0),
                       DisplayRun(TCountDirection::Down, 8 * 3600 + 8 * 60 + 8));
    const QImage single = DrawnWhole(watch);
    const QImage twice = RenderedAt(watch, 2);
    QCOMPARE(ColoursIn(twice, twice.rect()), ColoursIn(single, single.rect()));
    // The lower dot of the second colon, square (422, 120)-(434, 132) of the panel: its widest
    // row, in device pixels, runs from a one-pixel rim into red.
    const QRect square = watch.Layout().ColonSquare(1, 1).translated(1, 1);
    const int y = 2 * square.center().y();
    int x = 2 * square.left();
    while (x < 2 * square.right() && PixelAt(twice, x, y) == Black)
        ++x;
    QCOMPARE(PixelAt(twice, x, y), Red);
    QCOMPARE(PixelAt(twice, x - 1, y), Black);
    QVERIFY(x - 2 * square.left() <= 2);
}

void TestWatchChrono::phaseLook_data()
{
    QTest::addColumn<TPhases>("phases");
    QTest::addColumn<QRgb>("digits");
    QTest::addColumn<TGaugeMode>("gauge");
    QTest::newRow("warning") << TPhases{TRunPhase::Warning} << DisplayPalette::SegmentWarning
                             << TGaugeMode::Hatched;
    QTest::newRow("ended after the warning")
        << TPhases{TRunPhase::Warning, TRunPhase::Ended} << Lime << TGaugeMode::Plain;
    QTest::newRow("overtime") << TPhases{TRunPhase::Overtime} << DisplayPalette::SegmentOvertime
                              << TGaugeMode::Overtime;
    QTest::newRow("overtime at its largest")
        << TPhases{TRunPhase::Overtime, TRunPhase::OvertimeFull} << DisplayPalette::SegmentOvertime
        << TGaugeMode::OvertimeFull;
    QTest::newRow("warning left by a longer total")
        << TPhases{TRunPhase::Warning, TRunPhase::Normal} << Lime << TGaugeMode::Plain;
}

// Each phase the engine tells colours the six digits and sets the gauge's mode, drawn on screen
// at once.
void TestWatchChrono::phaseLook()
{
    QFETCH(TPhases, phases);
    QFETCH(QRgb, digits);
    QFETCH(TGaugeMode, gauge);
    TWatchChrono watch(nullptr, ScreenSizeAt(0),
                       DisplayRun(TCountDirection::Down, 8 * 3600 + 8 * 60 + 8));
    watch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&watch));
    QCoreApplication::processEvents();
    for (TRunPhase phase : phases)
        SendPhase(watch, phase);
    QCOMPARE(watch.Phase(), phases.constLast());
    QCOMPARE(watch.Gauge()->Mode(), gauge);
    const QImage screen = OnScreen(watch);
    QCOMPARE(TopSegments(watch, screen), Six(digits));
    QCOMPARE(screen, DrawnWhole(watch));
}

void TestWatchChrono::phasesToldApartInGrey_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("640") << QSize(640, 480);
    QTest::newRow("full width 3840") << QSize(3840, 2160);
}

// Half way through a run, the display in each phase reduced to its grey levels, at the smallest
// and the largest display: the warning alone stripes the gauge with black, overtime fills it and
// writes a word of its own for each of its two phases, the end of a run shows it full as before.
void TestWatchChrono::phasesToldApartInGrey()
{
    QFETCH(QSize, screen);
    const TScreenSize size =
        screen.width() == 640 ? ScreenSizeAt(0) : FullWidthSize(screen.width(), screen.height());
    TWatchChrono watch(nullptr, size, DisplayRun(TCountDirection::Up, 600));
    watch.Receive(TChronoMessage(WM_CHRONO_PROGRESS, TProgress{quint32(300)}));
    QMap<TRunPhase, QImage> gauges;
    for (TRunPhase phase : {TRunPhase::Normal, TRunPhase::Warning, TRunPhase::Overtime,
                            TRunPhase::OvertimeFull, TRunPhase::Ended}) {
        watch.Receive(TChronoMessage(WM_CHRONO_PHASE, TPhaseReached{phase}));
        gauges[phase] = Grey(DrawnWhole(watch).copy(watch.Gauge()->geometry()));
    }
    const QRect barStart(1, 1, 16, watch.Gauge()->height() - 2);
    const auto blackIn = [&](TRunPhase phase) {
        return ColoursIn(gauges[phase], barStart).contains(qRgb(0, 0, 0));
    };
    QVERIFY(blackIn(TRunPhase::Warning));
    for (TRunPhase phase :
         {TRunPhase::Normal, TRunPhase::Overtime, TRunPhase::OvertimeFull, TRunPhase::Ended})
        QVERIFY(!blackIn(phase));
    QVERIFY(gauges[TRunPhase::Overtime] != gauges[TRunPhase::Normal]);
    QVERIFY(gauges[TRunPhase::OvertimeFull] != gauges[TRunPhase::Overtime]);
    QCOMPARE(gauges[TRunPhase::Ended], gauges[TRunPhase::Normal]);
    QCOMPARE(watch.Gauge()->ShownText(), u"50%"_s);
    watch.Receive(TChronoMessage(WM_CHRONO_PHASE, TPhaseReached{TRunPhase::OvertimeFull}));
    QCOMPARE(watch.Gauge()->ShownText(), u"DÉPASSEMENT MAXIMAL"_s);
}

// Past the end, the gauge stays full whatever position arrives, and the time is read as
// overtime; a total moved past the elapsed time brings the plain gauge back at its position.
void TestWatchChrono::overtimeKeepsGaugeFull()
{
    TWatchChrono watch(nullptr, ScreenSizeAt(0), DisplayRun(TCountDirection::Down, 300));
    watch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&watch));
    QCoreApplication::processEvents();
    PostChronoMessage(&watch, WM_CHRONO_PROGRESS, TProgress{quint32(300)});
    PostChronoMessage(&watch, WM_CHRONO_PHASE, TPhaseReached{TRunPhase::Overtime});
    QCoreApplication::sendPostedEvents(&watch);
    const QImage full = OnScreen(*watch.Gauge());
    for (quint32 past = 1; past <= 5; ++past) {
        // The engine counts the time past the end: 00:00:01, 00:00:02...
        PostChronoMessage(&watch, WM_CHRONO_PROGRESS, TProgress{quint32(300 + past)});
        const std::array<quint8, 6> digits = DigitsOf(past);
        for (int d = 0; d < 6; ++d)
            PostChronoMessage(&watch, WM_CHRONO_DIGIT,
                              TDigitShown{quint8(d), quint8(digits[size_t(d)])});
        QCoreApplication::sendPostedEvents(&watch);
        QCOMPARE(OnScreen(*watch.Gauge()), full);
    }
    QCOMPARE(PixelAt(full, 3, 3), Red);
    QCOMPARE(PixelAt(full, watch.Gauge()->width() - 3, 3), Red);
    QCOMPARE(watch.SpokenText(), u"00:00:05, dépassement"_s);

    // Ten minutes more: five of them left, counting down again.
    PostChronoMessage(&watch, WM_CHRONO_TOTAL, TTotalMoved{quint32(905)});
    PostChronoMessage(&watch, WM_CHRONO_PROGRESS, TProgress{quint32(306)});
    PostChronoMessage(&watch, WM_CHRONO_PHASE, TPhaseReached{TRunPhase::Normal});
    QCoreApplication::sendPostedEvents(&watch);
    QCOMPARE(watch.Gauge()->Mode(), TGaugeMode::Plain);
    QCOMPARE(watch.Gauge()->ShownText(), u"33%"_s);
    QCOMPARE(OnScreen(watch), DrawnWhole(watch));
    QVERIFY(watch.SpokenText().endsWith(u", 33 %"_s));
}

// A phase the display does not know changes nothing.
void TestWatchChrono::unknownPhaseIgnored()
{
    TWatchChrono watch(nullptr, ScreenSizeAt(0), DisplayRun());
    SendPhase(watch, TRunPhase::Warning);
    for (const quint8 unknown : {quint8(5), quint8(255)}) {
        QVERIFY(watch.Receive(TChronoMessage(WM_CHRONO_PHASE, TPhaseReached{TRunPhase(unknown)})));
        QCOMPARE(watch.Phase(), TRunPhase::Warning);
        QCOMPARE(watch.Digits(0)->LitColour(), DisplayPalette::SegmentWarning);
    }
}

// A fresh run made ready in the middle of an end flash in overtime: the normal phase, lime
// digits shown steadily, the plain gauge with its percentage, nothing left to tell.
void TestWatchChrono::resetAfterOvertime()
{
    TRunSettings run = DisplayRun(TCountDirection::Down, 8 * 3600 + 8 * 60 + 8);
    run.EndMode = TEndMode::Overtime;
    run.EndFlash = true;
    TWatchChrono watch(nullptr, ScreenSizeAt(0), run);
    watch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&watch));
    QCoreApplication::processEvents();
    const QImage before = OnScreen(watch);
    watch.Receive(TChronoMessage(WM_CHRONO_PROGRESS, TProgress{quint32(run.Total + 1)}));
    SendPhase(watch, TRunPhase::Overtime);
    QVERIFY(watch.Flashing());

    // As the run bar makes a fresh run ready.
    watch.Gauge()->SetPosition(0);
    watch.ResetDigits();
    QCOMPARE(watch.Phase(), TRunPhase::Normal);
    QVERIFY(!watch.Flashing());
    QCOMPARE(watch.PhaseAnnouncement(), QString());
    QCOMPARE(watch.Gauge()->Mode(), TGaugeMode::Plain);
    QCOMPARE(watch.Gauge()->ShownText(), u"0%"_s);
    QCOMPARE(watch.SpokenText(), u"08:08:08, 0 %"_s);
    QCOMPARE(OnScreen(watch), before);
}

// The end flash, by its steps: the digits' picture changes no more than once every half second,
// never more than three times hidden, over within three seconds, and it ends with the digits
// shown.
void TestWatchChrono::flashSteps()
{
    int total = 0;
    int hidden = 0;
    bool shown = true;
    for (const TFlashStep& step : EndFlashSteps) {
        QVERIFY(step.Shown != shown);
        shown = step.Shown;
        hidden += shown ? 0 : 1;
        if (&step != &EndFlashSteps.back())
            QVERIFY(step.Milliseconds >= ShortestFlashStepMs);
        total += step.Milliseconds;
    }
    QVERIFY(shown);
    QCOMPARE(EndFlashSteps.back().Milliseconds, 0);
    QCOMPARE(hidden, 3);
    QVERIFY(total <= LongestEndFlashMs);
}

void TestWatchChrono::endFlash_data()
{
    QTest::addColumn<TPhases>("phases");
    QTest::addColumn<bool>("endFlash");
    QTest::addColumn<bool>("flashes");
    QTest::newRow("end of a run") << TPhases{TRunPhase::Ended} << true << true;
    QTest::newRow("end after the warning")
        << TPhases{TRunPhase::Warning, TRunPhase::Ended} << true << true;
    QTest::newRow("into overtime")
        << TPhases{TRunPhase::Warning, TRunPhase::Overtime} << true << true;
    QTest::newRow("not asked for")
        << TPhases{TRunPhase::Warning, TRunPhase::Ended} << false << false;
    QTest::newRow("warning") << TPhases{TRunPhase::Warning} << true << false;
}

// When asked for, the time running out flashes the digits step by step as the table says, while
// the digits arriving meanwhile still take effect; then they stay shown, steadily.
void TestWatchChrono::endFlash()
{
    QFETCH(TPhases, phases);
    QFETCH(bool, endFlash);
    QFETCH(bool, flashes);
    TRunSettings run = DisplayRun(TCountDirection::Up, 8 * 3600 + 8 * 60 + 8);
    run.EndFlash = endFlash;
    run.EndMode = TEndMode::Overtime;
    TWatchChrono watch(nullptr, ScreenSizeAt(0), run);
    watch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&watch));
    const std::array<quint8, 6> eights{8, 8, 8, 8, 8, 8};
    for (int d = 0; d < 6; ++d)
        watch.Receive(
            TChronoMessage(WM_CHRONO_DIGIT, TDigitShown{quint8(d), quint8(eights[size_t(d)])}));
    QCoreApplication::processEvents();
    for (TRunPhase phase : phases)
        SendPhase(watch, phase);
    const QRgb lit = watch.Digits(0)->LitColour();
    QCOMPARE(watch.Flashing(), flashes);
    if (!flashes) {
        QCOMPARE(TopSegments(watch, OnScreen(watch)), Six(lit));
        return;
    }
    for (size_t step = 0; step < EndFlashSteps.size(); ++step) {
        const QString name = u"step %1"_s.arg(step);
        QCOMPARE(watch.Digits(3)->SegmentsShown(), EndFlashSteps[step].Shown);
        QVERIFY2(TopSegments(watch, OnScreen(watch)) ==
                     Six(EndFlashSteps[step].Shown ? lit : Black),
                 qPrintable(name));
        if (EndFlashSteps[step].Milliseconds == 0)
            break;
        QCOMPARE(watch.FlashTimer()->interval(), EndFlashSteps[step].Milliseconds);
        // The count goes on underneath: a second arrives at each step (each digit sent lights
        // its top segment).
        watch.Receive(
            TChronoMessage(WM_CHRONO_DIGIT, TDigitShown{quint8(5), quint8(quint8(9 - step))}));
        StepFlash(watch);
    }
    QVERIFY(!watch.Flashing());
    QCOMPARE(watch.Digits(5)->CurrentNumber(), quint8(9 - (EndFlashSteps.size() - 2)));
    QCOMPARE(OnScreen(watch), DrawnWhole(watch));
}

QTEST_MAIN(TestWatchChrono)
#include "tst_uWatchChrono.moc"
