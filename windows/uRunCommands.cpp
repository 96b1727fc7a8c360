#include "uRunCommands.h"

#include "UMain.h"
#include "uConfig.h"
#include "uNavigChrono.h"
#include "uRemoteControl.h"
#include "uRunSettings.h"
#include "uVarduleApp.h"
#include "uWatchChrono.h"

#include <QApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

TRunReply Done(const QString& text = {})
{
    return {TCommandStatus::Done, text};
}

TRunReply Refused(const QString& reason)
{
    return {TCommandStatus::Refused, reason};
}

const QString EndedReason =
    u"le chronométrage est terminé : il attend d'être clos (OK, ou le drapeau d'arrivée), "
    u"ou le chronomètre d'être fermé."_s;

// Closes the menu that may be open over the bar or the main window: its own event loop would
// otherwise hold the bar's showing open under it.
void CloseMenus()
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            break;
    }
}

} // namespace

QString ModalWindowReason(const QWidget& modal)
{
    const QString title = modal.windowTitle();
    return u"une fenêtre de Vardule attend une réponse"_s +
           (title.isEmpty() ? QString() : u" (« "_s + title + u" »)"_s) +
           u" : fermez-la d'abord."_s;
}

TRunCommands::TRunCommands(const TConfig& config, TMain* main, QObject* parent)
    : QObject(parent), FConfig(config), FMain(main), FRemote(new TRemoteControl(*this, this))
{
    connect(main, &TMain::StopwatchOpened, this, [this] { Watch(); });
    connect(main, &TMain::StopwatchClosed, this, [this] {
        FailPendingRuns(u"le chronomètre s'est fermé avant que le chronométrage commence."_s);
        // The remote belongs to the stopwatch: it goes off with it, its token forgotten.
        FRemote->Stop();
        ScheduleCheck();
    });
    FToldState = Status().State;
}

TRunCommands::~TRunCommands()
{
    FailPendingRuns(u"Vardule se ferme."_s);
}

TRunStatus TRunCommands::Status() const
{
    if (FMain != nullptr) {
        if (const TNavigChrono* bar = FMain->Stopwatch(); bar != nullptr)
            return bar->Status();
    }
    TRunStatus closed;
    closed.Total = FConfig.TotalTime->Seconds();
    closed.Shown = CountDirectionOf(FConfig.TypeInc) == TCountDirection::Down ? closed.Total : 0;
    return closed;
}

void TRunCommands::Execute(const TRunRequest& request, const TReplyHandler& done)
{
    switch (request.Command) {
    case TRunCommand::Run:
        // A total from outside is checked here too: this is where the request is trusted.
        if (request.Seconds != 0 && !ValidRunTotal(request.Seconds)) {
            done({TCommandStatus::BadInput, u"durée hors limites."_s});
            return;
        }
        WithStopwatch([this, total = quint32(request.Seconds)](
                          TNavigChrono& bar) { return RunOn(bar, total); },
                      done);
        return;
    case TRunCommand::Pause:
        done(Pause());
        return;
    case TRunCommand::Adjust:
        if (!ValidAdjustment(request.Seconds)) {
            done({TCommandStatus::BadInput, u"nombre de secondes hors limites."_s});
            return;
        }
        done(Adjust(request.Seconds));
        return;
    case TRunCommand::Status:
        done(Done(StatusLine(Status())));
        return;
    case TRunCommand::QuitStopwatch:
        done(QuitStopwatch());
        return;
    case TRunCommand::RunOrPause:
        if (const TNavigChrono* bar = FMain != nullptr ? FMain->Stopwatch() : nullptr;
            bar != nullptr && bar->CanPause()) {
            done(Pause());
            return;
        }
        WithStopwatch([this](TNavigChrono& bar) { return RunOn(bar, 0); }, done);
        return;
    case TRunCommand::SwitchBeeps:
        done(SwitchBeeps());
        return;
    case TRunCommand::Remote:
        WithStopwatch([this](TNavigChrono&) { return RemoteOn(); }, done);
        return;
    case TRunCommand::RemoteOff:
        FRemote->Stop();
        done(Done());
        return;
    }
    done({TCommandStatus::BadInput, u"commande inconnue."_s});
}

void TRunCommands::WithStopwatch(const TStopwatchAction& action, const TReplyHandler& done)
{
    if (FMain == nullptr) {
        done(Refused(u"Vardule se ferme."_s));
        return;
    }
    if (TNavigChrono* bar = FMain->Stopwatch(); bar != nullptr) {
        done(action(*bar));
        return;
    }
    if (const QWidget* modal = QApplication::activeModalWidget(); modal != nullptr) {
        done(Refused(ModalWindowReason(*modal)));
        return;
    }
    FPending.push_back({action, done});
    if (FOpening)
        return;
    // The bar's showing is modal: it runs its own event loop until the bar closes. It starts
    // from the main loop, after this command has returned, never inside it.
    FOpening = true;
    QTimer::singleShot(0, this, [this] { OpenForPendingRuns(); });
}

void TRunCommands::OpenForPendingRuns()
{
    if (FMain == nullptr || FMain->Stopwatch() != nullptr) {
        FOpening = false;
        StartPendingRuns();
        return;
    }
    // A box opened meanwhile (the teacher opened the options, say): the stopwatch stays shut.
    if (const QWidget* modal = QApplication::activeModalWidget(); modal != nullptr) {
        FOpening = false;
        FailPendingRuns(ModalWindowReason(*modal));
        return;
    }
    CloseMenus();
    // Returns once the stopwatch has closed again; an error is shown as the button shows it.
    RunHandler([this] { FMain->LaunchChronoInBackground(); });
    FOpening = false;
    FailPendingRuns(u"le chronomètre n'a pas pu s'ouvrir."_s);
}

void TRunCommands::Watch()
{
    TNavigChrono* bar = FMain != nullptr ? FMain->Stopwatch() : nullptr;
    if (bar == nullptr)
        return;
    connect(bar, &TNavigChrono::StatusChanged, this, [this] {
        ScheduleCheck();
        emit ShownChanged();
    });
    connect(bar->Display(), &TWatchChrono::ShownChanged, this, &TRunCommands::ShownChanged);
    connect(bar, &TNavigChrono::RemoteWanted, FRemote, [this, bar] { FRemote->ShowWindow(bar); });
    connect(FRemote, &TRemoteControl::Changed, bar,
            [this, bar] { bar->ShowRemoteOn(FRemote->IsOn()); });
    bar->ShowRemoteOn(FRemote->IsOn());
    ScheduleCheck();
    // Once the bar is up, in its own showing's loop: the runs asked for start there.
    if (!FPending.empty())
        QTimer::singleShot(0, bar, [this] { StartPendingRuns(); });
}

void TRunCommands::StartPendingRuns()
{
    FOpening = false;
    std::vector<TPendingRun> pending;
    pending.swap(FPending);
    for (const TPendingRun& run : pending) {
        TNavigChrono* bar = FMain != nullptr ? FMain->Stopwatch() : nullptr;
        run.Done(bar != nullptr ? run.Action(*bar)
                                : Refused(u"le chronomètre n'est pas ouvert."_s));
    }
}

void TRunCommands::FailPendingRuns(const QString& reason)
{
    std::vector<TPendingRun> pending;
    pending.swap(FPending);
    for (const TPendingRun& run : pending)
        run.Done(Refused(reason));
}

TRunReply TRunCommands::RunOn(TNavigChrono& bar, quint32 total)
{
    const TRunStatus status = bar.Status();
    switch (status.State) {
    case TRunState::Ended:
        return Refused(EndedReason);
    case TRunState::Ready:
        if (total != 0 && total != status.Total) {
            // As the + and - keys move it: for this run only, the stored total stays.
            const std::optional<quint32> moved =
                bar.MoveTotal(qint32(total) - qint32(status.Total));
            if (moved != total)
                return Refused(u"la durée de ce chronométrage ne peut pas être changée."_s);
        }
        if (bar.CanRun())
            bar.LaunchChrono();
        return Done();
    case TRunState::Running:
    case TRunState::Paused:
    case TRunState::Overtime:
        // A run under way keeps its total: replacing it would lose the time the class has had.
        if (total != 0 && total != status.Total)
            return Refused(u"un chronométrage est déjà commencé : sa durée reste "_s +
                           ShownText(status.Total) + u" (--add la déplace)."_s);
        // Running already: nothing more to do.
        if (bar.CanRun())
            bar.LaunchChrono();
        return Done();
    case TRunState::Closed:
        break;
    }
    return Refused(u"le chronomètre n'est pas ouvert."_s);
}

TRunReply TRunCommands::Pause()
{
    TNavigChrono* bar = FMain != nullptr ? FMain->Stopwatch() : nullptr;
    // Only a run that counts pauses; otherwise nothing happens, as the teacher's Pause is
    // disabled then.
    if (bar != nullptr && bar->CanPause())
        bar->PauseChrono();
    return Done();
}

TRunReply TRunCommands::Adjust(qint32 seconds)
{
    TNavigChrono* bar = FMain != nullptr ? FMain->Stopwatch() : nullptr;
    if (bar == nullptr)
        return Refused(u"le chronomètre n'est pas ouvert : il n'y a pas de chronométrage à "
                       u"déplacer."_s);
    const TRunStatus status = bar->Status();
    if (status.State == TRunState::Ended)
        return Refused(EndedReason);
    // No sound for a move refused here: the reason goes back to the program that asked.
    if (bar->MoveTotal(seconds))
        return Done();
    if (status.Total == 0)
        return Refused(u"ce chronométrage compte sans fin : il n'a pas de total à déplacer."_s);
    if (seconds > 0)
        return Refused(u"le total est déjà le plus long possible ("_s + ShownText(MaxRunTotal) +
                       u")."_s);
    if (status.State == TRunState::Overtime)
        return Refused(u"le temps est écoulé : il n'y a plus de temps à retirer."_s);
    return Refused(u"il ne reste qu'une seconde à courir : il n'y a plus de temps à retirer."_s);
}

TRunReply TRunCommands::QuitStopwatch()
{
    TNavigChrono* bar = FMain != nullptr ? FMain->Stopwatch() : nullptr;
    if (bar == nullptr)
        return Done();
    CloseMenus();
    // The main window comes back as after Quit, without taking the keyboard either.
    ShowWithoutActivating(*FMain, true);
    bar->WantCloseNavig();
    FMain->setAttribute(Qt::WA_ShowWithoutActivating, false);
    return Done();
}

TRunReply TRunCommands::SwitchBeeps()
{
    TNavigChrono* bar = FMain != nullptr ? FMain->Stopwatch() : nullptr;
    if (bar == nullptr)
        return Refused(u"le chronomètre n'est pas ouvert."_s);
    return Done(bar->SwitchBeeps() ? u"bips activés."_s : u"bips désactivés."_s);
}

TRunReply TRunCommands::RemoteOn()
{
    if (const std::optional<QString> failed = FRemote->Start())
        return Refused(*failed);
    return Done(FRemote->PageUrl().toString(QUrl::FullyEncoded));
}

void TRunCommands::ScheduleCheck()
{
    if (FCheckQueued)
        return;
    FCheckQueued = true;
    QTimer::singleShot(0, this, [this] {
        FCheckQueued = false;
        const TRunState state = Status().State;
        if (state == FToldState)
            return;
        FToldState = state;
        emit StateChanged(state);
    });
}
