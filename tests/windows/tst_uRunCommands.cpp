// The commands other programs give the stopwatch, on the real main window and run bar with the
// real engine at a fast pacing: a Run from the closed window answered once the run goes, with
// this run's total; the states a script reads; a finished run and its box; the overtime; the
// refusals and their reasons; and what stays untouched (the stored total, a box that waits).
#include "CommandsFixture.h"
#include "UMain.h"
#include "WindowsFixture.h"
#include "uChronoMessages.h"
#include "uConfig.h"
#include "uNavigChrono.h"
#include "uRunCommands.h"
#include "uVarduleApp.h"

#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {

const TRunReply Done{};

bool Refused(const TRunReply& reply, const QString& part)
{
    if (reply.Status == TCommandStatus::Refused && reply.Text.contains(part))
        return true;
    qWarning("reply %d: %s", int(reply.Status), qPrintable(reply.Text));
    return false;
}

} // namespace

class TestRunCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whileClosed_data();
    void whileClosed();
    void refusedWhileABoxWaits();
    void aRunDrivenFromOutside();
    void aFinishedRunWaitsToBeClosed();
    void overtime();
};

void TestRunCommands::whileClosed_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    const QString down = u"TotalTime=300\nTypeInc=1\n"_s;
    const QString up = u"TotalTime=300\nTypeInc=0\n"_s;
    QTest::newRow("status counting down: the time it opens on")
        << down << int(TRunCommand::Status) << 0 << 0 << u"closed 00:05:00"_s;
    QTest::newRow("status counting up")
        << up << int(TRunCommand::Status) << 0 << 0 << u"closed 00:00:00"_s;
    QTest::newRow("pause: nothing") << down << int(TRunCommand::Pause) << 0 << 0 << QString();
    QTest::newRow("quit: nothing")
        << down << int(TRunCommand::QuitStopwatch) << 0 << 0 << QString();
    QTest::newRow("add: nothing to move")
        << down << int(TRunCommand::Adjust) << 60 << 1 << u"n'est pas ouvert"_s;
    // Checked again where the request is carried out, whatever channel brought it.
    QTest::newRow("add past the bounds")
        << down << int(TRunCommand::Adjust) << 90000 << 2 << u"hors limites"_s;
    QTest::newRow("run past the bounds")
        << down << int(TRunCommand::Run) << -5 << 2 << u"hors limites"_s;
    QTest::newRow("beeps: no stopwatch to switch them on")
        << down << int(TRunCommand::SwitchBeeps) << 0 << 1 << u"n'est pas ouvert"_s;
    QTest::newRow("remote off: nothing")
        << down << int(TRunCommand::RemoteOff) << 0 << 0 << QString();
}

void TestRunCommands::whileClosed()
{
    QFETCH(QString, settings);
    QFETCH(int, command);
    QFETCH(int, seconds);
    TCommandsFixture f(settings);
    const TRunReply reply = f.Now({TRunCommand(command), seconds});
    QTEST(int(reply.Status), "status");
    QFETCH(QString, text);
    QVERIFY2(text.isEmpty() ? reply.Text.isEmpty() : reply.Text.contains(text),
             qPrintable(reply.Text));
    QTest::qWait(50);
    QCOMPARE(f.Main.Stopwatch(), nullptr);
    QVERIFY(f.Main.isVisible());
    QCOMPARE(Config->TotalTime->Seconds(), 300u);
}

// The options window, the about box or an error box is open: the stopwatch does not open over
// it, and the reason names it.
void TestRunCommands::refusedWhileABoxWaits()
{
    TCommandsFixture f(u"TotalTime=300\nTypeInc=1\n"_s);
    QMessageBox box(QMessageBox::Information, u"À propos de Vardule"_s, u"Vardule"_s,
                    QMessageBox::Ok, &f.Main);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QVERIFY(Refused(f.Now({TRunCommand::Run, 0}), u"« À propos de Vardule »"_s));
    QTest::qWait(50);
    QCOMPARE(f.Main.Stopwatch(), nullptr);
    box.close();
}

// Run from the closed window opens the stopwatch and answers once the run goes, with this run's
// total; then pause, moves, a total refused to a run under way, Run carrying on, Quit. Each
// state told once, none in passing.
void TestRunCommands::aRunDrivenFromOutside()
{
    TCommandsFixture f(u"TotalTime=300\nTypeInc=1\n"_s);
    QSignalSpy states(&f.Commands, &TRunCommands::StateChanged);
    bool ran = false;
    // The bar's showing runs its own event loop: the scenario runs in it, as the bar shows.
    TModalWatch<TNavigChrono> watch([&](TNavigChrono* bar) {
        ran = true;
        const auto quit = qScopeGuard([&] { f.Send({TRunCommand::QuitStopwatch, 0}); });
        QTRY_VERIFY(f.Reply.has_value());
        QCOMPARE(*f.Reply, Done);
        QCOMPARE(bar->Status().State, TRunState::Running);
        QCOMPARE(bar->Status().Total, 90u);
        QTRY_VERIFY(bar->Status().Shown < 90);

        QCOMPARE(f.Now({TRunCommand::Pause, 0}), Done);
        QCOMPARE(f.Commands.Status().State, TRunState::Paused);
        // The batch the engine was posting as the pause came may still arrive.
        QTest::qWait(5 * FastPassMs);
        const quint32 paused = f.Commands.Status().Shown;
        QCOMPARE(f.Now({TRunCommand::Pause, 0}), Done); // nothing more
        QCOMPARE(f.Now({TRunCommand::Adjust, 60}), Done);
        QCOMPARE(f.Commands.Status().Total, 150u);
        QTRY_COMPARE(f.Commands.Status().Shown, paused + 60);
        QVERIFY(Refused(f.Now({TRunCommand::Run, 600}), u"00:02:30"_s));
        QCOMPARE(f.Commands.Status().State, TRunState::Paused);
        // The most a run can lose: a second left to run.
        QCOMPARE(f.Now({TRunCommand::Adjust, -int(MaxRunTotal)}), Done);
        QTRY_COMPARE(f.Commands.Status().Shown, 1u);
        QVERIFY(Refused(f.Now({TRunCommand::Adjust, -1}), u"une seconde"_s));
        QCOMPARE(f.Now({TRunCommand::Adjust, int(MaxRunTotal)}), Done);
        QCOMPARE(f.Commands.Status().Total, MaxRunTotal);
        QVERIFY(Refused(f.Now({TRunCommand::Adjust, 1}), u"24:59:59"_s));

        QCOMPARE(f.Now({TRunCommand::Run, 0}), Done);
        QCOMPARE(f.Commands.Status().State, TRunState::Running);
        QCOMPARE(f.Now({TRunCommand::Run, 0}), Done); // running already
        QCOMPARE(f.Commands.Status().State, TRunState::Running);
        QCOMPARE(StatusLine(f.Commands.Status()).left(8), u"running "_s);
        QTRY_COMPARE(states.constLast().at(0).value<TRunState>(), TRunState::Running);
    });
    f.Send({TRunCommand::Run, 90});
    // Not answered before the bar is up and the run goes.
    QVERIFY(!f.Reply.has_value());
    QTRY_VERIFY(ran);
    QTRY_COMPARE(f.Main.Stopwatch(), nullptr);
    QVERIFY(f.Main.isVisible());
    QCOMPARE(f.StatusLineNow(), u"closed 00:05:00"_s);
    // The stored total is the teacher's still.
    QCOMPARE(Config->TotalTime->Seconds(), 300u);
    QTRY_COMPARE(states.count(), 5);
    QStringList told;
    for (const QList<QVariant>& state : states)
        told << RunStateName(state.at(0).value<TRunState>());
    QCOMPARE(told, (QStringList{u"ready"_s, u"running"_s, u"paused"_s, u"running"_s, u"closed"_s}));
}

// A run's end box open: Run and moves are refused with what to do, Pause does nothing, and
// Quit closes the box and the stopwatch.
void TestRunCommands::aFinishedRunWaitsToBeClosed()
{
    TCommandsFixture f(u"TotalTime=2\nTypeInc=1\n"_s);
    bool ran = false;
    TModalWatch<QMessageBox> endBox([&](QMessageBox*) {
        ran = true;
        const auto quit = qScopeGuard([&] { f.Send({TRunCommand::QuitStopwatch, 0}); });
        QCOMPARE(f.StatusLineNow(), u"ended 00:00:00"_s);
        QVERIFY(Refused(f.Now({TRunCommand::Run, 0}), u"terminé"_s));
        QVERIFY(Refused(f.Now({TRunCommand::Adjust, 60}), u"terminé"_s));
        QCOMPARE(f.Now({TRunCommand::Pause, 0}), Done);
        QCOMPARE(f.Commands.Status().State, TRunState::Ended);
    });
    f.Send({TRunCommand::Run, 0});
    QTRY_VERIFY(ran);
    QTRY_COMPARE(f.Main.Stopwatch(), nullptr);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(f.StatusLineNow(), u"closed 00:00:02"_s);
}

// Past the end: "overtime" while the count goes and paused; a minute more brings the time left
// back; nothing less; once the count is full, "ended".
void TestRunCommands::overtime()
{
    TCommandsFixture f(u"TotalTime=1\nTypeInc=1\nEndMode=1\n"_s);
    bool ran = false;
    TModalWatch<TNavigChrono> watch([&](TNavigChrono* bar) {
        ran = true;
        const auto quit = qScopeGuard([&] { f.Send({TRunCommand::QuitStopwatch, 0}); });
        QTRY_COMPARE(f.Commands.Status().State, TRunState::Overtime);
        QVERIFY(Refused(f.Now({TRunCommand::Adjust, -60}), u"écoulé"_s));
        QCOMPARE(f.Now({TRunCommand::Pause, 0}), Done);
        QVERIFY(bar->CanRun());
        QCOMPARE(f.Commands.Status().State, TRunState::Overtime);
        QCOMPARE(f.Now({TRunCommand::Run, 0}), Done);
        QVERIFY(bar->CanPause());
        QCOMPARE(f.Now({TRunCommand::Adjust, 60}), Done);
        QTRY_COMPARE(f.Commands.Status().State, TRunState::Running);
        QVERIFY(f.Commands.Status().Shown <= 60);
        // The count full: the engine's own messages, as a test cannot wait 99 hours.
        bar->PauseChrono();
        PostChronoMessage(bar, WM_CHRONO_BARPHASE, TPhaseReached{TRunPhase::OvertimeFull});
        QTRY_COMPARE(f.Commands.Status().State, TRunState::Ended);
        QVERIFY(Refused(f.Now({TRunCommand::Run, 0}), u"terminé"_s));
    });
    f.Send({TRunCommand::Run, 0});
    QTRY_VERIFY(ran);
    QTRY_COMPARE(f.Main.Stopwatch(), nullptr);
}

int main(int argc, char** argv)
{
    TVarduleApp app(argc, argv);
    OpenCueThreadFirst();
    qRegisterMetaType<TRunState>();
    TestRunCommands test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_uRunCommands.moc"
