// The tops clock window on a stepped clock: start-up, tops and their beeps, the log and its copy,
// the interval's controls, the cover, the pictures.
#include "LabelsFit.h"
#include "montre.h"
#include "uQtTranslation.h"
#include "uUpDown.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A shown window whose clock the test steps by hand and whose beeps it counts; the window's own
// timer is stopped so that only the test's ticks count.
struct TFixture
{
    // Milliseconds, as the window's clock reads them. TickAt counts from this same figure, so the
    // two must change together.
    qint64 now = 1'000'000;
    int beeps = 0;
    // Declared after now and beeps because members are initialised in order: both callbacks reach
    // them through this, and they must hold their values even if the window calls back while it is
    // being built.
    THMS window{[this] { return now; }, [this] { ++beeps; }};

    TFixture()
    {
        window.show();
        // A constructor cannot report a failed check to QTest, so a window that never shows ends
        // the whole program instead.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the window did not show");
        // A tick that slips in before this line does no harm to the count, since now stands still
        // until a test moves it.
        window.findChild<QTimer*>()->stop();
    }

    // Finds a control by type and object name, at any depth. A base class serves as T too, as with
    // QWidget or QAbstractButton. A wrong name ends the program, so callers use the result without
    // a null check.
    template <typename T> T* Get(const char* name)
    {
        T* child = window.findChild<T*>(QString::fromLatin1(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    QString Text(const char* label) { return Get<QLabel>(label)->text(); }

    // Moves the clock to `ms` after the start-up's reset and runs one tick.
    void TickAt(qint64 ms)
    {
        // The time is absolute, not a step from the last tick: TickAt(12'300) sets now to
        // 1'012'300 whatever came before, even when the window has been reset in between.
        now = 1'000'000 + ms;
        // Called directly rather than through the timer, so one call is exactly one tick and no
        // event loop has to run.
        window.Timer1Timer();
    }
    void Click(const char* button)
    {
        QTest::mouseClick(Get<QAbstractButton>(button), Qt::LeftButton);
    }
    void ClickArrow(const char* arrow)
    {
        // The two arrows are tool buttons inside UpDown1, told apart by the object names "up" and
        // "down".
        QTest::mouseClick(
            Get<TUpDown>("UpDown1")->findChild<QToolButton*>(QString::fromLatin1(arrow)),
            Qt::LeftButton);
    }
    // Draws the window with its children into a picture and reads one pixel, counted from the top
    // left of the window's content, without its frame.
    QColor PixelAt(int x, int y) { return window.grab().toImage().pixelColor(x, y); }
};

// Compares each channel on its own. With the default tolerance, a red of 31 matches 19 to 43 and
// fails at 44, however close green and blue are.
bool Near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Gives the colour actually found as bytes, the form QVERIFY2 takes for its failure message.
QByteArray Describe(const QColor& c)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toLatin1();
}

} // namespace

// QTest runs the private slots in the order declared here and calls a slot once for each row of
// the slot named like it with _data. Tests that need a window build their own TFixture, so no
// window state passes between them; the clipboard is shared, which is why tests that read it set
// it first.
class TestMontre : public QObject
{
    Q_OBJECT

private slots:
    void startUp();
    void startUpRunsOnce();
    void topsOnTheWindow();
    void memorisedLinesAndTheirCopy();
    void copyingAnEmptyLogLeavesTheClipboard();
    void resetClearsTheLogAndKeepsTheInterval();
    void typedInterval_data();
    void typedInterval();
    void refusedKeyLeavesTheDigits_data();
    void refusedKeyLeavesTheDigits();
    void arrowsStepWithinTheRange();
    void untickingSonGreysTheEditBoxOnly();
    void coverOpensAndCloses();
    void looks();
    void pictures_data();
    void pictures();
    void quitCloses();
    void qtTextsAreFrench();
    void textsShowWhole();
};

void TestMontre::startUp()
{
    TFixture f;
    QCOMPARE(f.Get<QLineEdit>("Edit1")->text(), QStringLiteral("20"));
    QCOMPARE(f.Get<TUpDown>("UpDown1")->position(), 20);
    QCOMPARE(f.window.TopInterval(), 20);
    QCOMPARE(f.Text("Label1"), QStringLiteral("00:00:00"));
    QCOMPARE(f.Text("Label2"), QStringLiteral("0.00"));
    QVERIFY(f.Get<QTextEdit>("Memo")->toPlainText().isEmpty());
    QVERIFY(f.Get<QCheckBox>("cbson")->isChecked());
    // 57 is the height of the closed cover; opening it leaves 7.
    QCOMPARE(f.Get<QWidget>("Panel2")->height(), 57);
    QCOMPARE(f.window.focusWidget(), f.Get<QWidget>("BitBtn1"));
    QCOMPARE(f.window.windowTitle(),
             QStringLiteral("     Heures                   Minutes                  Secondes"));
    QCOMPARE(f.window.size(), QSize(488, 248));
    // Equal limits mean the user cannot resize the window.
    QCOMPARE(f.window.minimumSize(), f.window.maximumSize());
    QVERIFY(f.window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The clock counts from the start-up, and the window's own timer ticks every 100 ms.
    f.TickAt(300);
    QCOMPARE(f.Text("Label1"), QStringLiteral("00:00:00,3"));
    // The fixture has stopped its own timer, so a second window, on the real clock and with a
    // silent beep, shows how the timer is set. It is not shown, so the timer must run from
    // construction.
    THMS live(vavedav::SteadyClock(), [] {});
    const QTimer* timer = live.findChild<QTimer*>();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 100);
}

void TestMontre::startUpRunsOnce()
{
    TFixture f;
    // An interval other than 20 and a line in the log are what a second start-up would wipe out.
    f.Get<QLineEdit>("Edit1")->setText(QStringLiteral("35"));
    f.TickAt(4'000);
    f.Click("SpeedButton4");
    // Coming back to the window, from another program or from a dialog, changes nothing.
    QEvent activation(QEvent::ActivationChange);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    QCoreApplication::sendEvent(&f.window, &activation);
    f.window.FormActivate();
    QCOMPARE(f.window.TopInterval(), 35);
    // Log lines are padded to five characters: two spaces before 4.0, one before 65.4, none before
    // 125.3.
    QCOMPARE(f.Get<QTextEdit>("Memo")->toPlainText(), QStringLiteral("  4.0"));
}

void TestMontre::topsOnTheWindow()
{
    TFixture f;
    // Tenths are cut, not rounded: 12.96 s shows as 12,9, and 13.02 s as 13,0.
    f.TickAt(12'960);
    QCOMPARE(f.Text("Label1"), QStringLiteral("00:00:12,9"));
    f.TickAt(13'020);
    QCOMPARE(f.Text("Label1"), QStringLiteral("00:00:13,0"));
    // Exactly 20 s is not yet a top; the time must be past the interval. At 20'070 it is, and the
    // label shows the time of that tick, not the round 20.00.
    f.TickAt(20'000);
    QCOMPARE(f.beeps, 0);
    QCOMPARE(f.Text("Label2"), QStringLiteral("0.00"));
    f.TickAt(20'070);
    QCOMPARE(f.beeps, 1);
    QCOMPARE(f.Text("Label2"), QStringLiteral("20.07"));
    f.TickAt(39'990);
    QCOMPARE(f.beeps, 1);
    // Tops keep to multiples of the interval. Counted from the late tick at 20'070, the next would
    // be due only after 40'070 and this one would not beep; counted from 20'000 it is due after
    // 40'000. LastTopTime therefore gives 40'000, not 40'030, and late ticks do not add up.
    f.TickAt(40'030);
    QCOMPARE(f.beeps, 2);
    QCOMPARE(f.Text("Label2"), QStringLiteral("40.03"));
    QCOMPARE(f.window.Clock().LastTopTime(), qint64(40'000));
}

void TestMontre::memorisedLinesAndTheirCopy()
{
    TFixture f;
    QTextEdit* memo = f.Get<QTextEdit>("Memo");
    f.TickAt(65'400);
    f.Click("SpeedButton4");
    f.TickAt(125'300);
    f.Click("SpeedButton4");
    QCOMPARE(memo->toPlainText(), QStringLiteral(" 65.4\n125.3"));

    // The lines are set against the log's right edge.
    const QImage log = memo->viewport()->grab().toImage();
    // Starts beyond the last column, so the first dark pixel found lowers it. Text set against the
    // left edge would bring it close to 0.
    int leftmostInk = log.width();
    for (int y = 0; y < log.height(); ++y)
        for (int x = 0; x < log.width(); ++x)
            if (log.pixelColor(x, y).lightness() < 128)
                leftmostInk = qMin(leftmostInk, x);
    QVERIFY2(leftmostInk > log.width() / 3, qPrintable(QString::number(leftmostInk)));

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    f.Click("SpeedButton3");
    // The copy ends each line with CR LF, the last one included, while the log itself has a bare
    // line feed between lines only.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(" 65.4\r\n125.3\r\n"));
    // The copy also leaves the whole log selected. Only the lengths are compared, because
    // selectedText gives a paragraph separator where toPlainText gives a line feed.
    QCOMPARE(memo->textCursor().selectedText().size(), memo->toPlainText().size());
}

void TestMontre::copyingAnEmptyLogLeavesTheClipboard()
{
    TFixture f;
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    f.Click("SpeedButton3");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TestMontre::resetClearsTheLogAndKeepsTheInterval()
{
    TFixture f;
    f.Get<QLineEdit>("Edit1")->setText(QStringLiteral("5"));
    f.TickAt(7'300);
    // 7.3 s is past the 5 s interval, so there is a top on the label for the reset to clear.
    QCOMPARE(f.Text("Label2"), QStringLiteral(" 7.30"));
    f.Click("SpeedButton4");

    // "Zéro !" has the focus from the start-up: Enter resets.
    QTest::keyClick(f.window.focusWidget(), Qt::Key_Return);
    QCOMPARE(f.Text("Label1"), QStringLiteral("00:00:00"));
    QCOMPARE(f.Text("Label2"), QStringLiteral("0.00"));
    QVERIFY(f.Get<QTextEdit>("Memo")->toPlainText().isEmpty());
    QCOMPARE(f.Get<QLineEdit>("Edit1")->text(), QStringLiteral("5"));
    QCOMPARE(f.window.TopInterval(), 5);

    // The clock counts from the reset: 5 s later is not yet past the interval.
    f.TickAt(12'300);
    QCOMPARE(f.Text("Label1"), QStringLiteral("00:00:05,0"));
    QCOMPARE(f.Text("Label2"), QStringLiteral("0.00"));
    // The reset took place with the clock at 7'300, so this tick is 5'100 ms later and past the
    // interval.
    f.TickAt(12'400);
    QCOMPARE(f.Text("Label2"), QStringLiteral(" 5.10"));

    f.Click("BitBtn1");
    QCOMPARE(f.Text("Label2"), QStringLiteral("0.00"));
}

void TestMontre::typedInterval_data()
{
    QTest::addColumn<QString>("typed");
    // One entry for each character of the typed text, since the test reads it by the same index; a
    // shorter list would be read past its end.
    QTest::addColumn<QStringList>("afterEachKey");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("finished"); // the box once Enter is pressed
    QTest::newRow("in range") << QStringLiteral("35") << QStringList{u"3"_s, u"35"_s} << 35
                              << u"35"_s;
    QTest::newRow("100") << QStringLiteral("100") << QStringList{u"1"_s, u"10"_s, u"100"_s} << 100
                         << u"100"_s;
    // The key that would pass 100 is refused: the box is not rewritten to 100.
    QTest::newRow("above the range")
        << QStringLiteral("150") << QStringList{u"1"_s, u"15"_s, u"15"_s} << 15 << u"15"_s;
    // A point or an exponent is refused as it is typed; the digits before it stay.
    QTest::newRow("decimal point")
        << QStringLiteral("2.") << QStringList{u"2"_s, u"2"_s} << 2 << u"2"_s;
    QTest::newRow("12.5") << QStringLiteral("12.5")
                          << QStringList{u"1"_s, u"12"_s, u"12"_s, u"12"_s} << 12 << u"12"_s;
    QTest::newRow("decimal comma")
        << QStringLiteral("7,") << QStringList{u"7"_s, u"7"_s} << 7 << u"7"_s;
    QTest::newRow("exponent") << QStringLiteral("1e") << QStringList{u"1"_s, u"1"_s} << 1 << u"1"_s;
    // The minus is refused, leaving the box empty, and the 5 is then taken as a plain number.
    QTest::newRow("sign") << QStringLiteral("-5") << QStringList{QString(), u"5"_s} << 5 << u"5"_s;
    // An empty box counts as interval 0, and Enter writes that 0 into it.
    QTest::newRow("letters") << QStringLiteral("abc")
                             << QStringList{QString(), QString(), QString()} << 0 << u"0"_s;
    QTest::newRow("number then letters")
        << QStringLiteral("7x") << QStringList{u"7"_s, u"7"_s} << 7 << u"7"_s;
    // Typed as it is; shown plainly once typing is over.
    QTest::newRow("leading zero") << QStringLiteral("05") << QStringList{u"0"_s, u"05"_s} << 5
                                  << u"5"_s;
    QTest::newRow("erased") << QString() << QStringList{} << 0 << u"0"_s;
}

void TestMontre::typedInterval()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, afterEachKey);
    QFETCH(int, interval);
    TFixture f;
    QLineEdit* edit = f.Get<QLineEdit>("Edit1");
    edit->setFocus();
    edit->selectAll();
    // Clears the 20 left by the start-up, so that each row begins with an empty box.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString());
    for (qsizetype k = 0; k < typed.size(); ++k) {
        QTest::keyClicks(edit, typed.mid(k, 1));
        QCOMPARE(edit->text(), afterEachKey.at(k));
        // The cursor stays after what was typed: the box is never rewritten under it.
        QCOMPARE(edit->cursorPosition(), edit->text().size());
    }
    // The interval follows the typing, before Enter. Enter only tidies the text, as from 05 to 5,
    // and the last check shows that it leaves the interval alone.
    QCOMPARE(f.Get<TUpDown>("UpDown1")->position(), interval);
    QCOMPARE(f.window.TopInterval(), interval);
    QTest::keyClick(edit, Qt::Key_Return);
    QTEST(edit->text(), "finished");
    QCOMPARE(f.window.TopInterval(), interval);
}

void TestMontre::refusedKeyLeavesTheDigits_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("point") << u"."_s;
    QTest::newRow("exponent") << u"e"_s;
    // Typed between the 2 and the 5, it would make 295.
    QTest::newRow("digit beyond 100") << u"9"_s;
    QTest::newRow("space") << u" "_s;
}

// A key refused in the middle of the number changes nothing: neither the digits, nor where the
// cursor is, nor the interval.
void TestMontre::refusedKeyLeavesTheDigits()
{
    QFETCH(QString, key);
    TFixture f;
    QLineEdit* edit = f.Get<QLineEdit>("Edit1");
    edit->setFocus();
    edit->setText(u"25"_s);
    edit->setCursorPosition(1);
    QTest::keyClicks(edit, key);
    QCOMPARE(edit->text(), u"25"_s);
    QCOMPARE(edit->cursorPosition(), 1);
    QCOMPARE(f.window.TopInterval(), 25);
    // Pasting refuses the whole text in the same way.
    QGuiApplication::clipboard()->setText(u"2.5"_s);
    // With the digits selected, an accepted paste would replace them; a refused one must leave
    // them in place.
    edit->selectAll();
    edit->paste();
    QCOMPARE(edit->text(), u"25"_s);
    QCOMPARE(f.window.TopInterval(), 25);
}

void TestMontre::arrowsStepWithinTheRange()
{
    TFixture f;
    QLineEdit* edit = f.Get<QLineEdit>("Edit1");
    f.ClickArrow("up");
    QCOMPARE(edit->text(), QStringLiteral("21"));
    QCOMPARE(f.window.TopInterval(), 21);
    f.ClickArrow("down");
    f.ClickArrow("down");
    QCOMPARE(edit->text(), QStringLiteral("19"));
    QCOMPARE(f.window.TopInterval(), 19);

    edit->setText(QStringLiteral("100"));
    // At either end of the range the arrows stop; they do not wrap round from 100 to 0 or back.
    f.ClickArrow("up");
    QCOMPARE(edit->text(), QStringLiteral("100"));
    QCOMPARE(f.window.TopInterval(), 100);

    edit->setText(QStringLiteral("0"));
    f.ClickArrow("down");
    QCOMPARE(edit->text(), QStringLiteral("0"));
    QCOMPARE(f.window.TopInterval(), 0);

    // The arrow keys step the arrows too.
    QTest::keyClick(f.Get<TUpDown>("UpDown1"), Qt::Key_Up);
    QCOMPARE(f.window.TopInterval(), 1);
}

void TestMontre::untickingSonGreysTheEditBoxOnly()
{
    TFixture f;
    f.Get<QLineEdit>("Edit1")->setText(QStringLiteral("0"));
    f.TickAt(100);
    f.TickAt(200);
    QCOMPARE(f.beeps, 2); // interval 0: a top on every tick

    f.Click("cbson");
    QVERIFY(!f.Get<QLineEdit>("Edit1")->isEnabled());
    QVERIFY(f.Get<TUpDown>("UpDown1")->isEnabled());
    // Without sound the tops go on: the label moves to 0.30 while the count of beeps stays at 2.
    f.TickAt(300);
    QCOMPARE(f.beeps, 2);
    QCOMPARE(f.Text("Label2"), QStringLiteral(" 0.30"));
    // The arrows still set the interval and write it into the greyed box.
    f.ClickArrow("up");
    QCOMPARE(f.window.TopInterval(), 1);
    QCOMPARE(f.Get<QLineEdit>("Edit1")->text(), QStringLiteral("1"));

    f.Click("cbson");
    QVERIFY(f.Get<QLineEdit>("Edit1")->isEnabled());
    // 1.1 s after the last tick, so past the new interval of 1 s. A single beep is added: the
    // silent top is not made up for.
    f.TickAt(1'400);
    QCOMPARE(f.beeps, 3);
}

void TestMontre::coverOpensAndCloses()
{
    TFixture f;
    QWidget* cover = f.Get<QWidget>("Panel2");
    const QColor sound(31, 165, 207);
    // A point of "Son"'s background, right of its text.
    const QPoint inSon(71, 203);

    // Checked while the cover is closed, so that finding the colour later proves that opening
    // uncovered it.
    QVERIFY2(!Near(f.PixelAt(inSon.x(), inSon.y()), sound),
             Describe(f.PixelAt(inSon.x(), inSon.y())));
    QTest::mouseClick(f.Get<QLabel>("Image1"), Qt::LeftButton);
    QCOMPARE(cover->height(), 7);
    QVERIFY2(Near(f.PixelAt(inSon.x(), inSon.y()), sound),
             Describe(f.PixelAt(inSon.x(), inSon.y())));

    // What is left of the cover is a strip of the gradient picture: clicking it closes it.
    QLabel* strip = f.Get<QLabel>("Image2");
    // Aimed at a row within the 7 pixels that remain in view, rather than at the label's centre.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(100, 3));
    QCOMPARE(cover->height(), 57);
    // The same handler works both ways: called with the cover closed, it opens it.
    f.window.Image2Click();
    QCOMPARE(cover->height(), 7);
}

void TestMontre::looks()
{
    TFixture f;
    // The widest clock text fits its label.
    const QLabel* clock = f.Get<QLabel>("Label1");
    QVERIFY(QFontMetrics(clock->font()).horizontalAdvance(QStringLiteral("00:00:00,0")) <=
            clock->width());

    f.TickAt(3'000);
    const QImage shot = f.window.grab().toImage();
    const QColor light(234, 247, 251);
    QVERIFY2(Near(shot.pixelColor(440, 5), light, 2), Describe(shot.pixelColor(440, 5))); // log
    QVERIFY2(Near(shot.pixelColor(3, 3), light, 2), Describe(shot.pixelColor(3, 3)));     // clock
    QVERIFY2(Near(shot.pixelColor(123, 102), light, 2), Describe(shot.pixelColor(123, 102)));
    // The clock's digits are navy.
    bool navy = false;
    // Which pixels the digits fill depends on the font, so the clock's area is searched until one
    // navy pixel turns up. The tight tolerance keeps the paler edges of the glyphs from counting.
    for (int x = 8; x < 423 && !navy; ++x)
        for (int y = 0; y < 100 && !navy; ++y)
            navy = Near(shot.pixelColor(x, y), QColor(0, 0, 128), 4);
    QVERIFY(navy);
    // The background picture: white at its top, sky blue at the bottom.
    QVERIFY2(Near(shot.pixelColor(300, 101), Qt::white, 10), Describe(shot.pixelColor(300, 101)));
    QVERIFY2(Near(shot.pixelColor(300, 246), QColor(135, 206, 235), 14),
             Describe(shot.pixelColor(300, 246)));
}

void TestMontre::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::newRow("background") << QStringLiteral(":/vavedav/fond.jpg") << QByteArray("jpeg")
                                << QSize(193, 109);
    QTest::newRow("title") << QStringLiteral(":/vavedav/titre.png") << QByteArray("png")
                           << QSize(98, 38);
    QTest::newRow("logo") << QStringLiteral(":/vavedav/logo.png") << QByteArray("png")
                          << QSize(118, 43);
    QTest::newRow("Zéro !") << QStringLiteral(":/vavedav/zero.png") << QByteArray("png")
                            << QSize(115, 14);
    QTest::newRow("Mémoriser") << QStringLiteral(":/vavedav/memoriser.png") << QByteArray("png")
                               << QSize(81, 25);
    QTest::newRow("Copier P.P.") << QStringLiteral(":/vavedav/copier.png") << QByteArray("png")
                                 << QSize(81, 25);
    QTest::newRow("Quitter") << QStringLiteral(":/vavedav/quitter.png") << QByteArray("png")
                             << QSize(81, 25);
}

void TestMontre::pictures()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QImageReader reader(path);
    // The reader works the format out from the picture's data, so this also shows that Qt can
    // decode that format here.
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
}

void TestMontre::quitCloses()
{
    TFixture f;
    f.Click("SpeedButton2");
    // The window belongs to the fixture and outlives its closing, so it can still be asked.
    QVERIFY(!f.window.isVisible());
}

void TestMontre::qtTextsAreFrench()
{
    // The desktop's language plays no part: this test runs in whatever locale it is given.
    QVERIFY(vavedav::InstallQtTranslation(*QCoreApplication::instance()));
    TFixture f;
    // The caller owns these menus. Declared after the fixture, they are destroyed before the
    // window. They are also created after the translation is installed, since their texts are
    // looked up as they are built.
    const std::unique_ptr<QMenu> editMenu(f.Get<QLineEdit>("Edit1")->createStandardContextMenu());
    const std::unique_ptr<QMenu> logMenu(f.Get<QTextEdit>("Memo")->createStandardContextMenu());
    QStringList shown;
    for (const QMenu* menu : {editMenu.get(), logMenu.get()}) {
        for (const QAction* action : menu->actions())
            shown << action->text().section(u'\t', 0, 0);
    }
    // Two, one from each menu. The shortcut that follows a tab in an action's text was cut off
    // above.
    QCOMPARE(shown.count(QStringLiteral("Cop&ier")), 2);
    QCOMPARE(shown.count(QStringLiteral("Tout sélectionner")), 2);
    QVERIFY(!shown.contains(QStringLiteral("&Copy")));
}

// The macro needs only the class declaration, so the slot defined below it runs like the others.
QTEST_MAIN(TestMontre)
// Every label and button text whole in the fonts the package installs.
void TestMontre::textsShowWhole()
{
    TFixture f;
    const QStringList clipped = ClippedTexts(f.window);
    // A failure lists the clipped texts, one to a line.
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
}

#include "tst_montre.moc"
