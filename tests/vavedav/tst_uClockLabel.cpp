// The clock's label paints from the pictures of its characters it keeps: at each text of a
// running clock it must show exactly what a plain QLabel of the same settings shows.
#include "uClockLabel.h"
#include "uTopsClock.h"

#include <QLabel>
#include <QTest>
#include <memory>

namespace {

const QColor Panel(234, 247, 251);
const QColor Navy(0, 0, 128);

// A panel holding a plain label and the clock's label, one above the other, set alike (the
// clock's font, colours and place); each is read back through the panel, as the screen shows it.
struct TFixture
{
    QWidget panel;
    QLabel* plain = new QLabel(&panel);
    TClockLabel* clock = new TClockLabel(&panel);

    TFixture(int pixelSize, Qt::Alignment alignment)
    {
        QPalette colours = panel.palette();
        colours.setColor(QPalette::Window, Panel);
        panel.setPalette(colours);
        panel.setAutoFillBackground(true);
        panel.resize(415, 200);
        int top = 0;
        for (QLabel* label : {plain, static_cast<QLabel*>(clock)}) {
            QFont font;
            font.setFamilies({QStringLiteral("Times New Roman")});
            font.setPixelSize(pixelSize);
            label->setFont(font);
            QPalette text = label->palette();
            text.setColor(QPalette::WindowText, Navy);
            label->setPalette(text);
            label->setAlignment(alignment);
            label->setGeometry(0, top, 415, 100);
            top += 100;
        }
        panel.show();
        if (!QTest::qWaitForWindowExposed(&panel))
            qFatal("the panel did not show");
    }

    void Show(const QString& text)
    {
        plain->setText(text);
        clock->setText(text);
    }
    QImage Picture(QLabel* label) { return panel.grab(label->geometry()).toImage(); }
};

// Compares the two labels' pictures and names the first pixel that differs.
#define COMPARE_LABELS(f, text)                                                                    \
    do {                                                                                           \
        (f).Show(text);                                                                            \
        const QImage expected = (f).Picture((f).plain);                                            \
        const QImage actual = (f).Picture((f).clock);                                              \
        QCOMPARE(actual.size(), expected.size());                                                  \
        for (int y = 0; y < expected.height(); ++y)                                                \
            for (int x = 0; x < expected.width(); ++x)                                             \
                if (actual.pixel(x, y) != expected.pixel(x, y))                                    \
                    QFAIL(qPrintable(QStringLiteral("\"%1\" differs at (%2, %3): %4 for %5")       \
                                         .arg(text)                                                \
                                         .arg(x)                                                   \
                                         .arg(y)                                                   \
                                         .arg(actual.pixel(x, y), 8, 16)                           \
                                         .arg(expected.pixel(x, y), 8, 16)));                      \
    } while (false)

} // namespace

class TestClockLabel : public QObject
{
    Q_OBJECT

private slots:
    void sameAsPlainLabel_data();
    void sameAsPlainLabel();
    void newLooks();
};

void TestClockLabel::sameAsPlainLabel_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("alignment");
    const int clock = int(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    // The clock's own size, whose glyphs Qt fills as outlines; a size Qt draws from its glyph
    // cache; and a right-aligned label, which QLabel paints itself.
    QTest::newRow("clock") << 84 << clock;
    QTest::newRow("small") << 30 << clock;
    QTest::newRow("right-aligned") << 84 << int(Qt::AlignRight | Qt::AlignVCenter);
}

void TestClockLabel::sameAsPlainLabel()
{
    QFETCH(int, pixelSize);
    QFETCH(int, alignment);
    TFixture f(pixelSize, Qt::Alignment(alignment));

    // The reset's text, then a run: every tenth of the first 13 s (kerned "11" at 11 s, which
    // moves what follows), then later times with every digit at every place and hours past 99.
    COMPARE_LABELS(f, QStringLiteral("00:00:00"));
    for (qint64 ms = 0; ms <= 13'000; ms += 100)
        COMPARE_LABELS(f, vavedav::ClockText(ms));
    const qint64 hour = 3'600'000;
    for (const qint64 ms : {hour + 11 * 60'000 + 11'100, 23 * hour + 45 * 60'000 + 56'700,
                            98 * hour + 7 * 60'000 + 9'900, 99 * hour + 3'599'900, 100 * hour,
                            123 * hour + 45 * 60'000 + 6'000})
        COMPARE_LABELS(f, vavedav::ClockText(ms));
    // Whatever else the label is given is still shown as a plain label shows it.
    COMPARE_LABELS(f, QStringLiteral(""));
    COMPARE_LABELS(f, QStringLiteral("Zéro"));
    COMPARE_LABELS(f, QStringLiteral("<b>12</b>"));
}

void TestClockLabel::newLooks()
{
    TFixture f(84, Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    COMPARE_LABELS(f, QStringLiteral("00:00:01,2"));

    // A new colour, font or size: the kept pictures are drawn again, not shown as they were.
    for (QLabel* label : {f.plain, static_cast<QLabel*>(f.clock)}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, Qt::darkRed);
        label->setPalette(colours);
    }
    COMPARE_LABELS(f, QStringLiteral("00:00:01,3"));
    for (QLabel* label : {f.plain, static_cast<QLabel*>(f.clock)}) {
        QFont font = label->font();
        font.setPixelSize(70);
        label->setFont(font);
    }
    COMPARE_LABELS(f, QStringLiteral("00:00:01,3"));
    f.plain->setGeometry(0, 0, 300, 90);
    f.clock->setGeometry(0, 100, 300, 90);
    COMPARE_LABELS(f, QStringLiteral("00:00:01,4"));
    f.plain->setEnabled(false);
    f.clock->setEnabled(false);
    COMPARE_LABELS(f, QStringLiteral("00:00:01,5"));
}

QTEST_MAIN(TestClockLabel)
#include "tst_uClockLabel.moc"
