// The real Vardule on the real X server with a window manager, as on a teacher's desktop, started
// with an empty configuration folder and driven as a person would with xdotool: where its windows
// open and what their titles read, a whole count-down, the end-of-run box above the display, the
// run bar above other programs, the run steered from the keyboard, the menu and Ctrl+X from the
// number fields, closing and saving, the next start, and a settings file that cannot be read.
#include "CueRecording.h"
#include "DesktopTool.h"
#include "ShownTime.h"
#include "VarduleUnderTest.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// A shot of the whole screen, kept in the build folder to look at, and returned.
QImage Screenshot(const QString& name)
{
    const QString path = QStringLiteral(VARDULE_SHOTS) + u"/vardule-"_s + name + u".png"_s;
    Run(u"import"_s, {u"-window"_s, u"root"_s, path});
    return QImage(path);
}

// More spots of the main window's client area.
constexpr QPoint BtnClose{160 + 50, 240 + 13};
constexpr QPoint Combosens{20 + 2 + 5 + 95 + 45, 75 + 2 + 4 + 18 + 10};
constexpr QPoint SpinCmin{20 + 2 + 5 + 78 + 14, 75 + 2 + 60 + 13 + 11};
constexpr QPoint SpinCsec{20 + 2 + 5 + 158 + 14, 75 + 2 + 60 + 13 + 11};
constexpr QPoint Background{8, 150};

// An open menu or list holds the pointer until the program has closed it, and nothing outside
// the program tells when it has: a click made sooner would go to the menu. This is how long
// closing one takes at the most, on a busy machine too.
constexpr unsigned long PopupCloseMs = 500;

} // namespace

class TestVarduleE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstStartCloseAndStartAgain();
    void threeSecondCountDown();
    void unreadableSettingsStopTheStart();
    void endOfRunBoxAboveTheDisplay_data();
    void endOfRunBoxAboveTheDisplay();
    void runBarStaysAboveOtherPrograms();
    void keysSteerTheRun();
    void menuAndQuitFromTheNumberFields();
    void closedAgainAndAgainOnABusyMachine();

private:
    QString KeyFile() const { return FVardule->KeyFile(); }

    std::unique_ptr<TVarduleUnderTest> FVardule;
};

void TestVarduleE2E::init()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the test X server (ctest starts it)");
    FVardule = std::make_unique<TVarduleUnderTest>();
    QVERIFY(FVardule->IsValid());
}

void TestVarduleE2E::cleanup()
{
    FVardule.reset();
}

void TestVarduleE2E::firstStartCloseAndStartAgain()
{
    QVERIFY(FVardule->Start());
    QString main = WaitForWindow(u"Vardule 4.2"_s);
    QVERIFY2(!main.isEmpty(),
             QByteArray(WithOutcome("the main window did not show", FVardule->Process()) +
                        NamedWindows())
                 .constData());
    QCOMPARE(Title(main), u"Vardule 4.2"_s);
    QCOMPARE(Frame(main).topLeft(), QPoint(393, 123));
    QCOMPARE(Geometry(main).size(), QSize(287, 273));
    Screenshot(u"main"_s);

    // Moved elsewhere by the teacher, then closed with "Fermer".
    Xdotool({u"windowmove"_s, main, u"120"_s, u"200"_s});
    QTRY_COMPARE(Frame(main).topLeft(), QPoint(120, 200));
    Click(main, BtnClose.x(), BtnClose.y());
    QCOMPARE(FVardule->Finish(), 0);

    QSettings stored(KeyFile(), QSettings::IniFormat);
    // Every setting and the main window's place, by name.
    const QStringList expected =
        u"BeepActive DisplayScreen EndFlash EndMode FinalBeepPath InterBeepTime "
        u"IntermediateBeepPath MainWindow RemoteAddress RemotePort TotalTime TypeBeepSound "
        u"TypeFinalSound TypeInc "
        u"TypeWarningSound UserScreenSize WarningBeepPath WarningTime"_s.split(u' ');
    QStringList keys = stored.allKeys();
    keys.sort();
    QCOMPARE(keys, expected);
    QCOMPARE(stored.value(u"TotalTime"_s).toInt(), 300);
    QCOMPARE(stored.value(u"InterBeepTime"_s).toInt(), 30);
    const QByteArray place = stored.value(u"MainWindow"_s).toByteArray();
    QCOMPARE(place.size(), 44);
    QCOMPARE(place.mid(1, 10), QByteArray("MainWindow"));

    // The next start opens where the window was left.
    QVERIFY(FVardule->Start());
    main = WaitForWindow(u"Vardule 4.2"_s);
    QVERIFY(!main.isEmpty());
    QCOMPARE(Frame(main).topLeft(), QPoint(120, 200));
    Keys(main, {u"Escape"_s});
    QCOMPARE(FVardule->Finish(), 0);
}

void TestVarduleE2E::threeSecondCountDown()
{
    QVERIFY(FVardule->Start());
    const QString main = WaitForWindow(u"Vardule 4.2"_s);
    QVERIFY(!main.isEmpty());

    // Counting down from 0 h 00 min 03 s.
    Click(main, Combosens.x(), Combosens.y());
    Keys(main, {u"Down"_s, u"Return"_s});
    QThread::msleep(PopupCloseMs);
    Click(main, SpinCmin.x(), SpinCmin.y());
    Keys(main, {u"ctrl+a"_s, u"0"_s});
    Click(main, SpinCsec.x(), SpinCsec.y());
    Keys(main, {u"ctrl+a"_s, u"3"_s, u"Tab"_s});
    Screenshot(u"main-3s"_s);

    Click(main, BtnShowChrono.x(), BtnShowChrono.y());
    const QString bar = WaitForWindow(u"Vardule 4.2 - Dialogue de visualisation"_s);
    QVERIFY2(!bar.isEmpty(), "the run bar did not show");
    const QString display = WaitForWindow(u"WatchChrono"_s);
    QVERIFY2(!display.isEmpty(), "the display did not show");
    QVERIFY(WaitUntilGone(main));
    QCOMPARE(Title(bar), u"Vardule 4.2 - Dialogue de visualisation"_s);
    QCOMPARE(Title(display), u"WatchChrono"_s);
    const QRect shown = Geometry(display);
    QCOMPARE(shown, Frame(display));         // no border
    QCOMPARE(shown, QRect(0, 0, 1280, 489)); // the screen's own width by default
    QTRY_COMPARE(Frame(bar).topLeft(), QPoint(0, shown.height()));
    // The start picture, once the display has drawn it.
    QImage before;
    const auto ready = [&] {
        before = Screenshot(u"display-ready"_s).copy(shown);
        return ShownSeconds(before);
    };
    QTRY_COMPARE(ready(), 3);

    QElapsedTimer clock;
    clock.start();
    Click(bar, BtnRun.x(), BtnRun.y());
    QTRY_VERIFY2(Screenshot(u"display-running"_s).copy(shown) != before,
                 "the display did not change while running");

    const QString box = WaitForWindow(u"Information"_s, 10000);
    QVERIFY2(!box.isEmpty(), "no end-of-run box");
    const qint64 runMs = clock.elapsed();
    qInfo("end of run box after %lld ms", runMs);
    QVERIFY2(runMs >= 2500, "the count-down ended too soon for 3 seconds in real time");
    QCOMPARE(Title(box), u"Information"_s);
    Screenshot(u"end-of-run"_s);
    Keys(box, {u"Return"_s});
    QVERIFY(WaitUntilGone(box));
    QTRY_VERIFY2(Screenshot(u"display-again"_s).copy(shown) == before,
                 "the display does not show the start picture again");

    Click(bar, BtnQuit.x(), BtnQuit.y());
    QVERIFY(WaitUntilGone(bar));
    QVERIFY(WaitUntilGone(display));
    QVERIFY(!WaitForWindow(u"Vardule 4.2"_s).isEmpty());
    Keys(main, {u"Escape"_s});
    QCOMPARE(FVardule->Finish(), 0);

    QSettings stored(KeyFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(u"TotalTime"_s).toInt(), 3);
    QCOMPARE(stored.value(u"TypeInc"_s).toInt(), 1);
}

void TestVarduleE2E::unreadableSettingsStopTheStart()
{
    QVERIFY(FVardule->Store("TotalTime=abc\n"));
    QVERIFY(FVardule->Start());
    const QString box = WaitForWindow(u"Vardule"_s);
    QVERIFY2(!box.isEmpty(), "no error box");
    QCOMPARE(Title(box), u"Vardule"_s);
    Screenshot(u"settings-error"_s);
    QVERIFY(WaitForWindow(u"Vardule 4.2"_s, 300).isEmpty());
    Keys(box, {u"Return"_s});
    const int status = FVardule->Finish();
    QVERIFY2(status != 0 && status != -1, qPrintable(QString::number(status)));
}

void TestVarduleE2E::endOfRunBoxAboveTheDisplay_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QPoint>("barMovedTo"); // the bar's frame, or (-1, -1): where it opens
    const QPoint inPlace(-1, -1);
    QTest::newRow("640") << 0 << inPlace;
    QTest::newRow("800") << 1 << inPlace;
    QTest::newRow("1024") << 2 << inPlace;
    QTest::newRow("1152") << 3 << inPlace;
    QTest::newRow("1280") << 4 << inPlace;
    QTest::newRow("1024, bar moved to the bottom") << 2 << QPoint(600, 900);
    QTest::newRow("1280, bar moved to the right") << 4 << QPoint(1000, 500);
}

void TestVarduleE2E::endOfRunBoxAboveTheDisplay()
{
    QFETCH(int, size);
    QFETCH(QPoint, barMovedTo);
    QVERIFY(FVardule->Store("TotalTime=1\nUserScreenSize=" + QByteArray::number(size) + '\n'));
    QVERIFY(FVardule->Start());
    const QString main = WaitForWindow(u"Vardule 4.2"_s);
    QVERIFY(!main.isEmpty());
    const auto [bar, display] = FVardule->OpenStopwatch(main);
    QVERIFY2(!bar.isEmpty() && !display.isEmpty(), "the stopwatch did not open");
    if (barMovedTo.x() >= 0) {
        Xdotool({u"windowmove"_s, bar, QString::number(barMovedTo.x()),
                 QString::number(barMovedTo.y())});
        QTRY_COMPARE(Frame(bar).topLeft(), barMovedTo);
    }

    Click(bar, BtnRun.x(), BtnRun.y());
    const QString box = WaitForWindow(u"Information"_s);
    QVERIFY2(!box.isEmpty(), "no end-of-run box");
    // The window manager places the box as it takes it in.
    QTRY_VERIFY(QRect(0, 0, 1280, 1024).contains(Frame(box)) && CoveredBy(box).isEmpty() &&
                CoveredBy(bar).isEmpty());
    Screenshot(u"end-of-run-"_s + QString::number(size) +
               (barMovedTo.x() >= 0 ? u"-moved"_s : u""_s));
    // The whole box, its title bar included, is on the screen and under no other window.
    QVERIFY2(QRect(0, 0, 1280, 1024).contains(Frame(box)),
             qPrintable(QDebug::toString(Frame(box))));
    const QStringList covering = CoveredBy(box);
    QVERIFY2(covering.isEmpty(), qPrintable(covering.join(u", "_s)));
    const QStringList barCovering = CoveredBy(bar);
    QVERIFY2(barCovering.isEmpty(),
             qPrintable(barCovering.join(u", "_s) + QDebug::toString(Frame(bar)) +
                        QDebug::toString(Frame(box))));

    Keys(box, {u"Return"_s});
    QVERIFY(WaitUntilGone(box));
    Click(bar, BtnQuit.x(), BtnQuit.y());
    QVERIFY(WaitUntilGone(bar));
    Keys(WaitForWindow(u"Vardule 4.2"_s), {u"Escape"_s});
    QCOMPARE(FVardule->Finish(), 0);
}

void TestVarduleE2E::runBarStaysAboveOtherPrograms()
{
    QVERIFY(FVardule->Start());
    const QString main = WaitForWindow(u"Vardule 4.2"_s);
    QVERIFY(!main.isEmpty());
    const auto [bar, display] = FVardule->OpenStopwatch(main);
    QVERIFY2(!bar.isEmpty() && !display.isEmpty(), "the stopwatch did not open");

    // Another program's window over the whole screen, brought to the front.
    QProcess other;
    other.start(u"xmessage"_s, {u"-geometry"_s, u"1278x998+0+0"_s, u"-title"_s,
                                u"Autre programme"_s, u"Une autre fenêtre"_s});
    QVERIFY(other.waitForStarted());
    const auto stop = qScopeGuard([&other] {
        other.kill();
        other.waitForFinished();
    });
    const QString cover = WaitForWindow(u"Autre programme"_s);
    QVERIFY2(!cover.isEmpty(), "the other window did not show");
    Xdotool({u"windowactivate"_s, u"--sync"_s, cover});
    QTRY_COMPARE(QString::fromLatin1(Xdotool({u"getactivewindow"_s}).trimmed()), cover);
    Screenshot(u"other-program"_s);

    const QStringList stack = Stacking();
    QVERIFY(stack.indexOf(cover) >= 0);
    QVERIFY2(stack.indexOf(bar) > stack.indexOf(cover), "the run bar is under the other window");
    QVERIFY(CoveredBy(bar).isEmpty());
    QVERIFY(CoveredBy(display).isEmpty());

    // The bar can be used: Quit closes the stopwatch.
    Click(bar, BtnQuit.x(), BtnQuit.y());
    QVERIFY2(WaitUntilGone(bar), "Quit did not reach the run bar");
    QVERIFY(WaitUntilGone(display));
    other.kill();
    Keys(WaitForWindow(u"Vardule 4.2"_s), {u"Escape"_s});
    QCOMPARE(FVardule->Finish(), 0);
}

void TestVarduleE2E::keysSteerTheRun()
{
    QVERIFY(FVardule->Start());
    const QString main = WaitForWindow(u"Vardule 4.2"_s);
    QVERIFY(!main.isEmpty());
    const auto [bar, display] = FVardule->OpenStopwatch(main);
    QVERIFY2(!bar.isEmpty() && !display.isEmpty(), "the stopwatch did not open");
    const QRect shown = Geometry(display);
    const auto picture = [&shown](const QString& name) { return Screenshot(name).copy(shown); };
    // Whether the digits move over a second and a half: longer than a second of the run, so
    // that a running display shows another time.
    const auto moving = [&picture](const QString& name) {
        const QImage before = picture(name + u"-a"_s);
        QThread::msleep(1500);
        return picture(name + u"-b"_s) != before;
    };
    // A key acts once the program has read it: a run that starts shows its first second within
    // a second, a pause lets through at most the batch the engine was posting as it came.
    constexpr int KeyActsMs = 6000;
    QTRY_COMPARE(ShownSeconds(picture(u"keys-ready"_s)), 0);
    const QImage ready = picture(u"keys-ready"_s);

    Keys(bar, {u"space"_s});
    QTRY_VERIFY2_WITH_TIMEOUT(picture(u"keys-space"_s) != ready, "Space did not start the run",
                              KeyActsMs);
    QVERIFY2(moving(u"keys-running"_s), "the run does not go on");

    Keys(bar, {u"space"_s});
    QTRY_VERIFY2_WITH_TIMEOUT(!moving(u"keys-paused"_s), "Space did not pause the run", KeyActsMs);

    // A presentation remote's "next" button resumes; Esc ends nothing; B switches the beeps on.
    Keys(bar, {u"Next"_s});
    QTRY_VERIFY2_WITH_TIMEOUT(moving(u"keys-remote"_s), "Page Down did not resume the run",
                              KeyActsMs);
    const QRect barShown = Geometry(bar);
    const QImage beepsOff = Screenshot(u"keys-bar"_s).copy(barShown);
    Keys(bar, {u"Escape"_s, u"b"_s});
    // The horn and the beeps' text on the bar tell that B, and Esc before it, have been read.
    QTRY_VERIFY2(Screenshot(u"keys-bar-beeps"_s).copy(barShown) != beepsOff,
                 "B did not switch the beeps on");
    QVERIFY2(!WaitForWindow(u"Vardule 4.2 - Dialogue de visualisation"_s, 500).isEmpty(),
             "Esc closed the run bar");
    QVERIFY2(moving(u"keys-after-escape"_s), "Esc stopped the run");

    Click(bar, BtnQuit.x(), BtnQuit.y());
    QVERIFY(WaitUntilGone(bar));
    Keys(WaitForWindow(u"Vardule 4.2"_s), {u"Escape"_s});
    QCOMPARE(FVardule->Finish(), 0);
    QSettings stored(KeyFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(u"BeepActive"_s).toBool(), true);
}

void TestVarduleE2E::menuAndQuitFromTheNumberFields()
{
    QVERIFY(FVardule->Start());
    const QString main = WaitForWindow(u"Vardule 4.2"_s);
    QVERIFY(!main.isEmpty());

    // A right click on a number field opens the window's menu: "&Options", then "A &Propos".
    RightClick(main, SpinCmin);
    KeysToDesktop({u"o"_s});
    const QString options = WaitForWindow(u"Vardule 4.2 - Ecran d'options"_s);
    QVERIFY2(!options.isEmpty(), "no options window from the field's right click");
    QCOMPARE(Title(options), u"Vardule 4.2 - Ecran d'options"_s);
    Keys(options, {u"Escape"_s});
    QVERIFY(WaitUntilGone(options));

    RightClick(main, SpinCsec);
    KeysToDesktop({u"p"_s});
    const QString about = WaitForWindow(u"A propos..."_s);
    QVERIFY2(!about.isEmpty(), "no about box from the field's right click");
    QCOMPARE(Title(about), u"A propos..."_s);
    Keys(about, {u"Escape"_s});
    QVERIFY(WaitUntilGone(about));

    // On the window's background too.
    RightClick(main, Background);
    KeysToDesktop({u"Escape"_s});
    QThread::msleep(PopupCloseMs);

    // Ctrl+X in a field whose text is selected ends the program, and the field keeps its text.
    Click(main, SpinCmin.x(), SpinCmin.y());
    KeysToDesktop({u"ctrl+a"_s, u"ctrl+x"_s});
    QCOMPARE(FVardule->Finish(), 0);
    QSettings stored(KeyFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(u"TotalTime"_s).toInt(), 300);
}

void TestVarduleE2E::closedAgainAndAgainOnABusyMachine()
{
    // Started and closed many times in a row on a machine kept busy, every other time while
    // the final sound plays (from the options window): each time a clean end, never an abort
    // as the sound libraries let go of the sound server.
    // VARDULE_EXIT_ROUNDS sets another number, for a longer hunt than the test command's.
    const int rounds = qEnvironmentVariableIsSet("VARDULE_EXIT_ROUNDS")
                           ? qEnvironmentVariableIntValue("VARDULE_EXIT_ROUNDS")
                           : 16;
    constexpr QPoint BtnPlaySound{132 + 75, 16 + 12}; // in the options window
    const TBusyMachine busy;
    for (int round = 0; round < rounds; ++round) {
        QVERIFY(FVardule->Start());
        const QString main = WaitForWindow(u"Vardule 4.2"_s);
        QVERIFY2(!main.isEmpty(), qPrintable(u"round %1: no main window"_s.arg(round)));
        if (round % 2 == 1) {
            RightClick(main, SpinCmin);
            KeysToDesktop({u"o"_s});
            const QString options = WaitForWindow(u"Vardule 4.2 - Ecran d'options"_s);
            QVERIFY2(!options.isEmpty(), qPrintable(u"round %1: no options window"_s.arg(round)));
            Click(options, BtnPlaySound.x(), BtnPlaySound.y());
            // Playing once the sound server has Vardule's stream.
            QTRY_VERIFY2_WITH_TIMEOUT(
                !Run(u"pactl"_s, {u"list"_s, u"short"_s, u"sink-inputs"_s}).trimmed().isEmpty(),
                qPrintable(u"round %1: the final sound does not play"_s.arg(round)), 10000);
            // Closed at a different moment of the sound each time.
            QThread::msleep(ulong(round * 53 % 500));
            Keys(options, {u"Escape"_s});
            QVERIFY2(WaitUntilGone(options),
                     qPrintable(u"round %1: the options window stays"_s.arg(round)));
        }
        Keys(main, {u"Escape"_s});
        QVERIFY2(FVardule->Process().waitForFinished(30000),
                 qPrintable(u"round %1: Vardule did not end"_s.arg(round)));
        QVERIFY2(FVardule->Process().exitStatus() == QProcess::NormalExit &&
                     FVardule->Process().exitCode() == 0,
                 qPrintable(u"round %1: Vardule ended with %2 %3"_s.arg(round)
                                .arg(FVardule->Process().exitStatus() == QProcess::NormalExit
                                         ? u"status"_s
                                         : u"a crash, signal or status"_s)
                                .arg(FVardule->Process().exitCode())));
    }
}

QTEST_GUILESS_MAIN(TestVarduleE2E)
#include "tst_vardule_e2e.moc"
