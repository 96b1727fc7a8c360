// The run control bar with the real engine at a fast pacing, the real display and the real
// sound cues: its texts and place, the beep button, Run, Pause, Run, the end of a run and a new
// one, Quit during a run, a total of 0, the run steered from the keyboard, and the run's total
// moved from the keys and the bar's menu; the remote button with the phones' remote.
#include "UMain.h"
#include "WindowsFixture.h"
#include "uBoxNumber.h"
#include "uChronoMessages.h"
#include "uGaugeEx.h"
#include "uNavigChrono.h"
#include "uRemoteControl.h"
#include "uRemoteWindow.h"
#include "uRunCommands.h"
#include "uVarduleApp.h"
#include "uWatchChrono.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace {

// A pass of 10 ms instead of a second: a run of a minute takes well under a second.
constexpr int FastPassMs = 10;
const TPacing Fast = TPacing::Scaled(1000 / FastPassMs);

QString Shown(const TWatchChrono& display)
{
    QString digits;
    for (int i = 0; i < 6; ++i) {
        digits += QString::number(display.Digits(i)->CurrentNumber());
        if (i == 1 || i == 3)
            digits += u':';
    }
    return digits;
}

// Whether Run and Pause are enabled, in this order.
QPair<bool, bool> RunPause(const TNavigChrono& bar)
{
    return {Control<QToolButton>(bar, u"BtnRun"_s)->isEnabled(),
            Control<QToolButton>(bar, u"BtnPause"_s)->isEnabled()};
}

// A time as the display shows it.
QString ShownOf(quint32 seconds)
{
    return u"%1:%2:%3"_s.arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

// The bar's total text for a number of seconds under an hour.
QString TotalText(quint32 seconds)
{
    return u"Temps Total: 0 H %1 min %2 sec"_s.arg(seconds / 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

void Press(const TNavigChrono& bar, const QString& button)
{
    QTest::mouseClick(Control<QToolButton>(bar, button), Qt::LeftButton);
}

// Whether the display holds still for `passes` passes: its gauge and time unchanged. Right
// after a pause it may not yet, until the batch the engine was posting as it came arrives.
bool StandsStill(const TWatchChrono& display, int passes)
{
    const qint32 position = display.Gauge()->Position();
    const QString shown = Shown(display);
    QTest::qWait(passes * FastPassMs);
    return display.Gauge()->Position() == position && Shown(display) == shown;
}

const QPair<bool, bool> Ready{true, false};
const QPair<bool, bool> Running{false, true};

// The run and the beeps as the bar shows them: "running" or "stopped", then " beeps" while the
// beeps are on; "closed" once the bar has closed.
QString RunState(const TNavigChrono& bar)
{
    if (!bar.isVisible())
        return u"closed"_s;
    const QPair<bool, bool> buttons = RunPause(bar);
    QString state = buttons == Running ? u"running"_s : buttons == Ready ? u"stopped"_s : u"?"_s;
    if (Config->BeepActive)
        state += u" beeps"_s;
    return state;
}

// The beep switch kept in the settings, as the main window keeps it for the bar it opens.
void KeepBeepSwitch(TNavigChrono& bar)
{
    QObject::connect(&bar, &TNavigChrono::BeepsSwitched, &bar,
                     [](bool on) { Config->BeepActive = on; });
}

// The bar over a shown main window, active as a run's keys find it, on settings of the test's
// own; Keyboard gives the keyboard to one of its parts.
struct TKeysFixture
{
    explicit TKeysFixture(const QString& settings) : Settings(settings)
    {
        Main.show();
        Bar = std::make_unique<TNavigChrono>(RunBarSettingsOf(*Config), &Main, Fast);
        KeepBeepSwitch(*Bar);
        Bar->show();
        Bar->activateWindow();
    }

    // Who takes the keys: "bar" (whatever has its focus), its "BtnQuit" button or the
    // "display"; null when the keyboard could not be given.
    QWidget* Keyboard(const QString& who) const
    {
        if (!QTest::qWaitForWindowActive(Bar.get()))
            return nullptr;
        if (who == u"BtnQuit"_s) {
            QWidget* button = Control<QToolButton>(*Bar, who);
            button->setFocus(Qt::TabFocusReason);
            return QApplication::focusWidget() == button ? button : nullptr;
        }
        if (who == u"display"_s) {
            // As a window manager may do, though the display never asks for the keyboard: the
            // display's refusal of the focus is lifted for the activation alone, the way a
            // window manager that ignores the hint activates it.
            QWidget* display = Bar->Display();
            QWindow* window = display->windowHandle();
            window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
            display->activateWindow();
            const bool active = QTest::qWaitForWindowActive(display);
            window->setFlag(Qt::WindowDoesNotAcceptFocus, true);
            // The keys then reach the display, until the bar takes the activation back.
            return active ? display : nullptr;
        }
        QWidget* focused = Bar->focusWidget();
        return focused != nullptr ? focused : Bar.get();
    }

    TConfigFixture Settings;
    TMain Main{*Config};
    std::unique_ptr<TNavigChrono> Bar;
};

} // namespace

class TestNavigChrono : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openingShowsTheSettings();
    void beepButtonSwitchesTheBeeps();
    void runPauseRun();
    void endOfRunMakesAFreshRunReady();
    void quitDuringARun();
    void endOfRunBoxPlace_data();
    void endOfRunBoxPlace();
    void totalOfZero_data();
    void totalOfZero();
    void mainWindowOpensAndGetsBackTheBar();
    void keys_data();
    void keys();
    void totalMovedFromTheKeys_data();
    void totalMovedFromTheKeys();
    void movedTotalHoldsForThisRunOnly();
    void menuOffersTheMoves();
    void overtimeCountsPastTheEnd();
    void overtimeFullStopsTheCount();
    void remoteButtonFollowsTheRemote();
};

void TestNavigChrono::openingShowsTheSettings()
{
    TConfigFixture config(u"UserScreenSize=0\n"_s);
    TMain main(*Config);
    main.show();
    TNavigChrono bar(RunBarSettingsOf(*Config), &main, Fast);
    QVERIFY(main.isHidden());
    QCOMPARE(bar.windowTitle(), u"Vardule 4.2 - Dialogue de visualisation"_s);
    QCOMPARE(Control<QLabel>(bar, u"TotalTime"_s)->text(), u"Temps Total: 0 H 05 min 00 sec"_s);
    QCOMPARE(Control<QLabel>(bar, u"BeepTime"_s)->text(), u"Beep non activé"_s);
    QVERIFY(!Control<QToolButton>(bar, u"BtnBeep"_s)->isChecked());
    QCOMPARE(RunPause(bar), Ready);
    QCOMPARE(bar.size(), QSize(386, 38));
    // The hints name the keys.
    QCOMPARE(Control<QToolButton>(bar, u"BtnRun"_s)->toolTip(),
             u"Lancer le chrnométrage (Espace)\n"
             u"+ / - : ajouter / retirer 1 minute (clic droit : menu)\n"
             u"Maj avec - ou avec le + du pavé numérique : 5 minutes"_s);
    QCOMPARE(Control<QToolButton>(bar, u"BtnPause"_s)->toolTip(), u"Pause (Espace)"_s);
    QCOMPARE(Control<QToolButton>(bar, u"BtnBeep"_s)->toolTip(), u"Activer les Beeps (B)"_s);

    // Right under the 640-pixel display at the screen's top-left corner.
    QCOMPARE(bar.Display()->geometry(), QRect(0, 0, 640, 247));
    QCOMPARE(bar.pos(), QPoint(0, 247));
    QVERIFY(!bar.Display()->isVisible());
    bar.show();
    QVERIFY(bar.Display()->isVisible());
}

void TestNavigChrono::beepButtonSwitchesTheBeeps()
{
    TConfigFixture config;
    TMain main(*Config);
    main.show();
    TNavigChrono bar(RunBarSettingsOf(*Config), &main, Fast);
    KeepBeepSwitch(bar);
    bar.show();
    auto* beepTime = Control<QLabel>(bar, u"BeepTime"_s);

    Press(bar, u"BtnBeep"_s);
    QVERIFY(Config->BeepActive);
    QCOMPARE(beepTime->text(), u"inter beep: 0 H 00 min 30 sec"_s);
    Press(bar, u"BtnBeep"_s);
    QVERIFY(!Config->BeepActive);
    QCOMPARE(beepTime->text(), u"Beep non activé"_s);
    Press(bar, u"BtnBeep"_s);

    // The main window's own toggle keeps its state; the setting is Config's.
    bar.close();
    QVERIFY(main.isVisible());
    QVERIFY(!Control<QToolButton>(main, u"BtnActivateBeep"_s)->isChecked());
    QVERIFY(Config->BeepActive);
}

void TestNavigChrono::runPauseRun()
{
    TConfigFixture config(u"TotalTime=3600\n"_s);
    TMain main(*Config);
    TNavigChrono bar(RunBarSettingsOf(*Config), &main, Fast);
    bar.show();
    const TCustomGaugeEx& gauge = *bar.Display()->Gauge();

    Press(bar, u"BtnRun"_s);
    QCOMPARE(RunPause(bar), Running);
    QTRY_VERIFY(gauge.Position() >= 5);

    Press(bar, u"BtnPause"_s);
    QCOMPARE(RunPause(bar), Ready);
    QTRY_VERIFY(StandsStill(*bar.Display(), 15));
    const qint32 paused = gauge.Position();
    const QString shown = Shown(*bar.Display());

    Press(bar, u"BtnRun"_s);
    QCOMPARE(RunPause(bar), Running);
    QTRY_VERIFY(gauge.Position() > paused + 3);
    // Counting up goes on from where it stopped: the time shown is the seconds elapsed.
    const qint32 now = gauge.Position();
    QTRY_VERIFY(Shown(*bar.Display()) != shown);
    QVERIFY(now > paused);
}

void TestNavigChrono::endOfRunMakesAFreshRunReady()
{
    TConfigFixture config(u"TotalTime=6\nInterBeepTime=2\nBeepActive=1\nTypeInc=1\n"_s);
    TMain main(*Config);
    TNavigChrono bar(RunBarSettingsOf(*Config), &main, Fast);
    bar.show();
    QCOMPARE(Shown(*bar.Display()), u"00:00:06"_s);
    QCOMPARE(Control<QLabel>(bar, u"BeepTime"_s)->text(), u"inter beep: 0 H 00 min 02 sec"_s);

    struct
    {
        QString title, text, shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        qint32 gauge = -1;
        QPair<bool, bool> buttons;
    } atEnd;
    TModalWatch<QMessageBox> box([&](QMessageBox* shownBox) {
        atEnd = {shownBox->windowTitle(),
                 shownBox->text(),
                 Shown(*bar.Display()),
                 shownBox->icon(),
                 bar.Display()->Gauge()->Position(),
                 RunPause(bar)};
        shownBox->accept();
    });
    Press(bar, u"BtnRun"_s);
    QTRY_COMPARE(box.Seen(), 1);
    QCOMPARE(atEnd.title, u"Information"_s);
    QCOMPARE(atEnd.text, u"Le chronométrage est terminé..."_s);
    QCOMPARE(atEnd.icon, QMessageBox::Information);
    // While the box is up the display still shows the last tick with the gauge full.
    QCOMPARE(atEnd.shown, u"00:00:00"_s);
    QCOMPARE(atEnd.gauge, 6);
    QCOMPARE(atEnd.buttons, Running);

    // Then a fresh run is ready: the start picture, an empty gauge, Run enabled.
    QTRY_COMPARE(RunPause(bar), Ready);
    QCOMPARE(Shown(*bar.Display()), u"00:00:06"_s);
    QCOMPARE(bar.Display()->Gauge()->Position(), 0);
    // A new engine, not the one that ended the run.
    QVERIFY(!bar.Engine()->WaitFor(std::chrono::milliseconds(0)));

    // Run starts a whole new run, to its own end.
    Press(bar, u"BtnRun"_s);
    QTRY_VERIFY(bar.Display()->Gauge()->Position() > 0);
    QTRY_COMPARE(box.Seen(), 2);
    QCOMPARE(atEnd.shown, u"00:00:00"_s);
    QTRY_COMPARE(RunPause(bar), Ready);
}

void TestNavigChrono::quitDuringARun()
{
    TConfigFixture config(u"TotalTime=3600\n"_s);
    TMain main(*Config);
    main.show();
    TNavigChrono bar(RunBarSettingsOf(*Config), &main, Fast);
    bar.show();
    Press(bar, u"BtnRun"_s);
    QTRY_VERIFY(bar.Display()->Gauge()->Position() >= 3);

    Press(bar, u"BtnQuit"_s);
    QVERIFY(!bar.isVisible());
    QVERIFY(!bar.Display()->isVisible());
    QVERIFY(main.isVisible());
    QCOMPARE(bar.Engine(), nullptr);
    // The engine is gone: what it posted before is all in the queue, and nothing comes after
    // it, over ten passes and more.
    QCoreApplication::sendPostedEvents();
    QVERIFY(StandsStill(*bar.Display(), 10));
}

void TestNavigChrono::totalOfZero_data()
{
    QTest::addColumn<int>("typeInc");
    QTest::addColumn<QString>("ready"); // the display once the run has ended
    QTest::newRow("counting down") << 1 << u"00:00:01"_s;
    QTest::newRow("counting up") << 0 << u"00:00:00"_s;
}

// A stored total of 0 is the shortest run, a second: it ends at the first tick both ways.
void TestNavigChrono::totalOfZero()
{
    QFETCH(int, typeInc);
    TConfigFixture config(u"TotalTime=0\nTypeInc=%1\n"_s.arg(typeInc));
    TMain main(*Config);
    TNavigChrono bar(RunBarSettingsOf(*Config), &main, Fast);
    bar.show();
    QCOMPARE(Control<QLabel>(bar, u"TotalTime"_s)->text(), u"Temps Total: 0 H 00 min 01 sec"_s);
    TModalWatch<QMessageBox> box([](QMessageBox* shown) { shown->accept(); });
    Press(bar, u"BtnRun"_s);
    QTRY_COMPARE(box.Seen(), 1);
    QTRY_COMPARE(RunPause(bar), Ready);
    QTEST(Shown(*bar.Display()), "ready");
}

void TestNavigChrono::mainWindowOpensAndGetsBackTheBar()
{
    TConfigFixture config;
    TMain main(*Config);
    main.SetRunPacing(Fast);
    main.show();
    bool mainHidden = false;
    TModalWatch<TNavigChrono> watch([&](TNavigChrono* bar) {
        mainHidden = main.isHidden();
        Config->TotalTime->SetSeconds(125); // as a run bar never does: shows the reload
        Press(*bar, u"BtnQuit"_s);
    });
    QTest::mouseClick(Control<QPushButton>(main, u"BtnShowChrono"_s), Qt::LeftButton);
    QCOMPARE(watch.Seen(), 1);
    QVERIFY(mainHidden);
    QVERIFY(main.isVisible());
    // Shown again, the main window reloads its duration fields.
    QCOMPARE(Control<QSpinBox>(main, u"SpinCmin"_s)->value(), 2);
    QCOMPARE(Control<QSpinBox>(main, u"SpinCsec"_s)->value(), 5);
    QVERIFY(main.findChildren<TNavigChrono*>().isEmpty());
}

void TestNavigChrono::endOfRunBoxPlace_data()
{
    QTest::addColumn<QRect>("bar");
    QTest::addColumn<QPoint>("place");
    // A 1280 x 1024 screen; the bar's frame is 348 x 59, the box's 270 x 105.
    QTest::newRow("under the 1024 display") << QRect(0, 389, 348, 59) << QPoint(0, 456);
    QTest::newRow("room just enough below") << QRect(0, 852, 348, 59) << QPoint(0, 919);
    QTest::newRow("no room below: above") << QRect(600, 900, 348, 59) << QPoint(600, 787);
    QTest::newRow("at the right edge") << QRect(1100, 300, 348, 59) << QPoint(1010, 367);
    QTest::newRow("left of the screen") << QRect(-100, 300, 348, 59) << QPoint(0, 367);
    QTest::newRow("no room above either: top of the screen")
        << QRect(0, 10, 348, 1000) << QPoint(0, 0);
}

void TestNavigChrono::endOfRunBoxPlace()
{
    QFETCH(QRect, bar);
    QTEST(EndOfRunBoxPlace(bar, QSize(270, 105), QRect(0, 0, 1280, 1024)), "place");
}

void TestNavigChrono::keys_data()
{
    QTest::addColumn<QString>("keyboard"); // who has it: the bar, its Quit button, the display
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("states"); // after each key

    const QStringList runPauseRun{u"running"_s, u"stopped"_s, u"running"_s};
    QTest::newRow("Space: run, pause, run")
        << u"bar"_s << QList<int>{Qt::Key_Space, Qt::Key_Space, Qt::Key_Space} << runPauseRun;
    for (const auto& [name, key] :
         {std::pair{"Page Down", Qt::Key_PageDown}, std::pair{"Page Up", Qt::Key_PageUp},
          std::pair{"Right", Qt::Key_Right}})
        QTest::newRow(name) << u"bar"_s << QList<int>{key, key, key} << runPauseRun;
    QTest::newRow("B: beeps on, off") << u"bar"_s << QList<int>{Qt::Key_B, Qt::Key_B}
                                      << QStringList{u"stopped beeps"_s, u"stopped"_s};
    QTest::newRow("B during a run") << u"bar"_s << QList<int>{Qt::Key_Space, Qt::Key_B}
                                    << QStringList{u"running"_s, u"running beeps"_s};
    QTest::newRow("Esc ends nothing") << u"bar"_s << QList<int>{Qt::Key_Space, Qt::Key_Escape}
                                      << QStringList{u"running"_s, u"running"_s};
    QTest::newRow("Enter ends nothing before the end")
        << u"bar"_s << QList<int>{Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}
        << QStringList{u"running"_s, u"running"_s, u"running"_s};
    QTest::newRow("Quit has the focus: Space still runs")
        << u"BtnQuit"_s << QList<int>{Qt::Key_Space, Qt::Key_Space}
        << QStringList{u"running"_s, u"stopped"_s};
    QTest::newRow("the display has the keyboard")
        << u"display"_s << QList<int>{Qt::Key_Space, Qt::Key_B, Qt::Key_Escape, Qt::Key_PageDown}
        << QStringList{u"running"_s, u"running beeps"_s, u"running beeps"_s, u"stopped beeps"_s};
}

void TestNavigChrono::keys()
{
    QFETCH(QString, keyboard);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, states);
    TKeysFixture fixture(u"TotalTime=3600\n"_s);
    TNavigChrono& bar = *fixture.Bar;
    QWidget* target = fixture.Keyboard(keyboard);
    QVERIFY(target != nullptr);
    auto* beepTime = Control<QLabel>(bar, u"BeepTime"_s);
    auto* beepButton = Control<QToolButton>(bar, u"BtnBeep"_s);

    for (qsizetype i = 0; i < keys.size(); ++i) {
        QTest::keyClick(target, Qt::Key(keys[i]));
        QCOMPARE(RunState(bar), states[i]);
        // The horn button, its text and the setting agree.
        QCOMPARE(beepButton->isChecked(), Config->BeepActive);
        QCOMPARE(beepTime->text(),
                 Config->BeepActive ? u"inter beep: 0 H 00 min 30 sec"_s : u"Beep non activé"_s);
    }
    // The engine follows: a run the keys left running counts on.
    if (states.constLast().startsWith(u"running"_s))
        QTRY_VERIFY(bar.Display()->Gauge()->Position() >= 3);
    QVERIFY(bar.isVisible());
}

void TestNavigChrono::totalMovedFromTheKeys_data()
{
    QTest::addColumn<QString>("keyboard"); // who has it: the bar or the display
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<quint32>("total"); // the run's after the keys
    QTest::addColumn<int>("refused");

    const QKeyCombination plus(Qt::Key_Plus);
    const QKeyCombination minus(Qt::Key_Minus);
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    const Qt::KeyboardModifiers shiftKeypad = Qt::ShiftModifier | Qt::KeypadModifier;
    QTest::newRow("+ and -") << u"bar"_s << QList{plus, plus, minus} << 660u << 0;
    QTest::newRow("the keypad's + and -")
        << u"bar"_s << QList{keypad | Qt::Key_Plus, keypad | Qt::Key_Minus, keypad | Qt::Key_Minus}
        << 540u << 0;
    QTest::newRow("Shift with the keypad: five minutes")
        << u"bar"_s
        << QList{shiftKeypad | Qt::Key_Plus, shiftKeypad | Qt::Key_Minus,
                 shiftKeypad | Qt::Key_Minus}
        << 300u << 0;
    QTest::newRow("Shift and -: five minutes less")
        << u"bar"_s << QList{Qt::ShiftModifier | Qt::Key_Minus} << 300u << 0;
    QTest::newRow("down to one second, then nothing less")
        << u"bar"_s
        << QList{Qt::ShiftModifier | Qt::Key_Minus, Qt::ShiftModifier | Qt::Key_Minus, minus, minus}
        << 1u << 2;
    // 297 steps of five minutes from 10 minutes reach 24:55:00, the next stops at 24:59:59.
    QTest::newRow("up to 24:59:59, then nothing more")
        << u"bar"_s << QList<QKeyCombination>(300, Qt::ShiftModifier | Qt::Key_Plus) << 89999u << 2;
    QTest::newRow("the display has the keyboard")
        << u"display"_s << QList{plus, shiftKeypad | Qt::Key_Plus, minus} << 900u << 0;
}

// Before the first Run, counting down from 10 minutes: the display shows the moved total at
// once, the bar its text, the gauge measures against it; the stored total stays.
void TestNavigChrono::totalMovedFromTheKeys()
{
    QFETCH(QString, keyboard);
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(quint32, total);
    QFETCH(int, refused);
    TKeysFixture fixture(u"TotalTime=600\nTypeInc=1\n"_s);
    TNavigChrono& bar = *fixture.Bar;
    QWidget* target = fixture.Keyboard(keyboard);
    QVERIFY(target != nullptr);
    QSignalSpy refusals(&bar, &TNavigChrono::AdjustmentRefused);

    for (const QKeyCombination key : keys)
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    QTRY_COMPARE(Shown(*bar.Display()), ShownOf(total));
    QCOMPARE(refusals.count(), refused);
    QCOMPARE(bar.Display()->Gauge()->Maximum(), qint32(total));
    if (total < 3600)
        QCOMPARE(Control<QLabel>(bar, u"TotalTime"_s)->text(), TotalText(total));
    QCOMPARE(Config->TotalTime->Seconds(), 600u);
    QCOMPARE(RunState(bar), u"stopped"_s);
}

// A minute more before Run, a minute less while paused: the run ends on the moved total with
// the gauge full, and after OK the configured run is ready again.
void TestNavigChrono::movedTotalHoldsForThisRunOnly()
{
    TConfigFixture config(u"TotalTime=60\nTypeInc=1\n"_s);
    TMain main(*Config);
    TNavigChrono bar(RunBarSettingsOf(*Config), &main, Fast);
    bar.show();
    bar.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&bar));
    auto* gauge = bar.Display()->Gauge();
    QTest::keyClick(&bar, Qt::Key_Plus);
    QTRY_COMPARE(Shown(*bar.Display()), u"00:02:00"_s);
    QCOMPARE(Control<QLabel>(bar, u"TotalTime"_s)->text(), TotalText(120));

    struct
    {
        QString shown;
        qint32 position = -1, maximum = -1, percent = -1;
    } atEnd;
    TModalWatch<QMessageBox> box([&](QMessageBox* shownBox) {
        atEnd = {Shown(*bar.Display()), gauge->Position(), gauge->Maximum(), gauge->Percent()};
        shownBox->accept();
    });
    Press(bar, u"BtnRun"_s);
    QTRY_VERIFY(gauge->Position() >= 10);
    QTest::keyClick(&bar, Qt::Key_Space);
    QTRY_VERIFY(StandsStill(*bar.Display(), 5));
    const auto ran = quint32(gauge->Position());
    QCOMPARE(Shown(*bar.Display()), ShownOf(120 - ran));
    QTest::keyClick(&bar, Qt::Key_Minus);
    QTRY_COMPARE(Shown(*bar.Display()), ShownOf(60 - ran));
    QCOMPARE(gauge->Maximum(), 60);
    QCOMPARE(gauge->Position(), qint32(ran));

    QTest::keyClick(&bar, Qt::Key_Space);
    QTRY_COMPARE(box.Seen(), 1);
    QCOMPARE(atEnd.shown, u"00:00:00"_s);
    QCOMPARE(atEnd.position, 60);
    QCOMPARE(atEnd.maximum, 60);
    QCOMPARE(atEnd.percent, 100);

    QTRY_COMPARE(RunPause(bar), Ready);
    QCOMPARE(Shown(*bar.Display()), u"00:01:00"_s);
    QCOMPARE(gauge->Position(), 0);
    QCOMPARE(gauge->Maximum(), 60);
    QCOMPARE(Control<QLabel>(bar, u"TotalTime"_s)->text(), TotalText(60));
    QCOMPARE(Config->TotalTime->Seconds(), 60u);
}

// A right click on the bar offers the four moves, with their keys.
void TestNavigChrono::menuOffersTheMoves()
{
    TConfigFixture config(u"TotalTime=600\nTypeInc=1\n"_s);
    TMain main(*Config);
    TNavigChrono bar(RunBarSettingsOf(*Config), &main, Fast);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    QStringList entries;
    QTimer::singleShot(0, &bar, [&entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        for (QAction* action : menu->actions())
            entries << action->text() + u' ' + action->shortcut().toString();
        menu->setActiveAction(menu->actions().value(3));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    auto* beep = Control<QToolButton>(bar, u"BtnBeep"_s);
    QContextMenuEvent click(QContextMenuEvent::Mouse, beep->rect().center(),
                            beep->mapToGlobal(beep->rect().center()));
    QApplication::sendEvent(beep, &click);

    // The moves, then apart the phones' remote.
    QCOMPARE(entries, (QStringList{u"Ajouter 1 minute +"_s, u"Ajouter 5 minutes Shift++"_s,
                                   u"Retirer 1 minute -"_s, u"Retirer 5 minutes Shift+-"_s, u" "_s,
                                   u"Télécommande… "_s}));
    QTRY_COMPARE(Shown(*bar.Display()), u"00:05:00"_s);
}

// Counting the overtime: the end brings no box; the display counts the time past the end, which
// Pause stops and Run carries on; + gives the class time again and the end comes once more;
// Enter ends the run and makes the same run ready, as the box's OK does.
void TestNavigChrono::overtimeCountsPastTheEnd()
{
    TConfigFixture config(u"TotalTime=5\nTypeInc=1\nBeepActive=1\nInterBeepTime=2\nEndMode=1\n"_s);
    TMain main(*Config);
    main.show();
    TNavigChrono bar(RunBarSettingsOf(*Config), &main, Fast);
    bar.show();
    bar.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&bar));
    auto* end = Control<QToolButton>(bar, u"BtnEnd"_s);
    auto* beepTime = Control<QLabel>(bar, u"BeepTime"_s);
    QCOMPARE(bar.size(), QSize(BarWidthWithEnd, 38));
    QVERIFY(end->isVisible());
    QVERIFY(!end->isEnabled());
    const TCustomGaugeEx& gauge = *bar.Display()->Gauge();
    TModalWatch<QMessageBox> box([](QMessageBox* shownBox) { shownBox->accept(); });

    Press(bar, u"BtnRun"_s);
    QTRY_COMPARE(bar.Phase(), TRunPhase::Overtime);
    QVERIFY(end->isEnabled());
    QCOMPARE(beepTime->text(), OvertimeText);
    QCOMPARE(RunPause(bar), Running);
    QTRY_VERIFY(gauge.Position() >= 8);
    QCOMPARE(gauge.Percent(), 100);

    // Paused: the display stands at the time past the end, which Run carries on from.
    QTest::keyClick(&bar, Qt::Key_Space);
    QTRY_VERIFY(StandsStill(*bar.Display(), 5));
    const QString paused = Shown(*bar.Display());
    QCOMPARE(paused, ShownOf(quint32(gauge.Position()) - 5));
    QTest::keyClick(&bar, Qt::Key_Space);
    QTRY_VERIFY(Shown(*bar.Display()) != paused);

    // A minute more: the time left again, the bar out of its overtime, and a new end.
    QTest::keyClick(&bar, Qt::Key_Plus);
    QTRY_COMPARE(bar.Phase(), TRunPhase::Normal);
    QVERIFY(!end->isEnabled());
    QCOMPARE(beepTime->text(), u"inter beep: 0 H 00 min 02 sec"_s);
    QCOMPARE(Control<QLabel>(bar, u"TotalTime"_s)->text(), TotalText(65));
    QTRY_COMPARE(bar.Phase(), TRunPhase::Overtime);
    // Nothing less past the end.
    QSignalSpy refusals(&bar, &TNavigChrono::AdjustmentRefused);
    QTest::keyClick(&bar, Qt::Key_Minus);
    QCOMPARE(refusals.count(), 1);

    QTest::keyClick(&bar, Qt::Key_Return);
    QCOMPARE(bar.Phase(), TRunPhase::Normal);
    QCOMPARE(RunPause(bar), Ready);
    QVERIFY(!end->isEnabled());
    QCOMPARE(Shown(*bar.Display()), u"00:00:05"_s);
    QCOMPARE(gauge.Position(), 0);
    QCOMPARE(Control<QLabel>(bar, u"TotalTime"_s)->text(), TotalText(5));
    QVERIFY(StandsStill(*bar.Display(), 5));
    QCOMPARE(box.Seen(), 0);
}

// Once the overtime count reaches 99:59:59 the engine ends: the bar has nothing to pause, the
// teacher ends the run from the end button.
void TestNavigChrono::overtimeFullStopsTheCount()
{
    TConfigFixture config(u"TotalTime=3600\nEndMode=1\n"_s);
    TMain main(*Config);
    TNavigChrono bar(RunBarSettingsOf(*Config), &main, Fast);
    bar.show();
    TModalWatch<QMessageBox> box([](QMessageBox* shownBox) { shownBox->accept(); });
    Press(bar, u"BtnRun"_s);
    // What the engine posts when the count is full, sent as it would send it (a whole run
    // to 99:59:59 past its end is too long for a test; the count itself is the engine's test).
    PostChronoMessage(&bar, WM_CHRONO_BARPHASE, TPhaseReached{TRunPhase::OvertimeFull});
    PostChronoMessage(&bar, WM_CHRONO_FINISHED);
    QTRY_COMPARE(bar.Phase(), TRunPhase::OvertimeFull);
    QTRY_COMPARE(RunPause(bar), (QPair<bool, bool>{false, false}));
    QCOMPARE(Control<QLabel>(bar, u"BeepTime"_s)->text(), OvertimeFullText);
    Press(bar, u"BtnEnd"_s);
    QCOMPARE(RunPause(bar), Ready);
    QCOMPARE(box.Seen(), 0);
}

namespace {

// The button's pixels as the bar draws them.
QImage ButtonPicture(QToolButton& button)
{
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels two pictures of one size differ in.
int Differing(const QImage& one, const QImage& other)
{
    int differing = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            differing += one.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
    return differing;
}

} // namespace

// The remote button at the plain bar's right end, a drawn phone: turned on from the command line,
// the remote presses it in; the remote's window turns it off and the button comes out as it was;
// a click opens that window with the remote on, and leaves the bar's keys to the bar.
void TestNavigChrono::remoteButtonFollowsTheRemote()
{
    TConfigFixture config(u"TotalTime=3600\nRemoteAddress=127.0.0.1\nRemotePort=0\n"_s);
    TMain main(*Config);
    main.SetRunPacing(Fast);
    main.show();
    TRunCommands commands(*Config, &main);
    bool ran = false;
    TModalWatch<TNavigChrono> watch([&](TNavigChrono* bar) {
        ran = true;
        const auto quit = qScopeGuard([&] { Press(*bar, u"BtnQuit"_s); });
        auto* button = Control<QToolButton>(*bar, u"BtnRemote"_s);
        QCOMPARE(button->geometry(), QRect(348, 0, 38, 38));
        QCOMPARE(button->accessibleName(), u"Télécommande"_s);
        QVERIFY(!button->isChecked());
        QCOMPARE(button->toolTip(), RemoteOffHint);
        // The phone: its dark body under the screen, the light blue screen with the green run
        // arrow, and the blue waves at its top right (the picture is centred in the button).
        const QImage off = ButtonPicture(*button);
        const QColor body = off.pixelColor(3 + 8, 3 + 26);
        const QColor screen = off.pixelColor(3 + 8, 3 + 9);
        const QColor arrow = off.pixelColor(3 + 11, 3 + 15);
        const QColor wave = off.pixelColor(3 + 26, 3 + 1);
        QVERIFY2(qGray(body.rgb()) < 90, qPrintable(body.name()));
        QVERIFY2(screen.blue() > 200 && screen.blue() > screen.red() + 30,
                 qPrintable(screen.name()));
        QVERIFY2(arrow.green() > arrow.red() + 80 && arrow.green() > arrow.blue() + 80,
                 qPrintable(arrow.name()));
        QVERIFY2(wave.blue() > wave.red() + 80, qPrintable(wave.name()));

        // On from the command line: pressed in, and the hint says a phone may drive the run.
        std::optional<TRunReply> reply;
        commands.Execute({TRunCommand::Remote, 0}, [&](const TRunReply& done) { reply = done; });
        QTRY_VERIFY(reply.has_value());
        QCOMPARE(reply->Status, TCommandStatus::Done);
        QVERIFY(button->isChecked());
        QCOMPARE(button->toolTip(), RemoteOnHint);
        QVERIFY(Differing(ButtonPicture(*button), off) > 100);

        // A click while on shows the window and leaves the button pressed in.
        Press(*bar, u"BtnRemote"_s);
        auto* window = bar->findChild<TRemoteWindow*>();
        QVERIFY(window != nullptr);
        QTRY_VERIFY(window->isVisible());
        QVERIFY(button->isChecked());
        // The window's stop turns the remote off: the button as it was before.
        QTest::mouseClick(Control<QPushButton>(*window, u"BtnStopRemote"_s), Qt::LeftButton);
        QVERIFY(!commands.Remote().IsOn());
        QVERIFY(!button->isChecked());
        QCOMPARE(button->toolTip(), RemoteOffHint);
        QCOMPARE(Differing(ButtonPicture(*button), off), 0);

        // A click while off turns the remote on and shows its window.
        Press(*bar, u"BtnRemote"_s);
        QVERIFY(commands.Remote().IsOn());
        QVERIFY(button->isChecked());
        QTRY_VERIFY(window->isVisible());
        QVERIFY(!window->findChild<QLabel*>(u"RemoteCode"_s)->pixmap().isNull());
        window->close();
        QVERIFY(commands.Remote().IsOn());
        QVERIFY(button->isChecked());

        // The clicks never gave the button the keyboard: back on the bar, Space runs.
        bar->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(bar));
        QVERIFY(QApplication::focusWidget() != button);
        QTest::keyClick(bar, Qt::Key_Space);
        QCOMPARE(RunState(*bar), u"running"_s);
    });
    QTest::mouseClick(Control<QPushButton>(main, u"BtnShowChrono"_s), Qt::LeftButton);
    QVERIFY(ran);
    // The stopwatch closed: the remote with it.
    QVERIFY(!commands.Remote().IsOn());
}

int main(int argc, char** argv)
{
    TVarduleApp app(argc, argv);
    OpenCueThreadFirst();
    TestNavigChrono test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_uNavigChrono.moc"
