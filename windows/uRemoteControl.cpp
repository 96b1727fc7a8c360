/*
 * Links the phones' remote to the run, in both directions. A change signalled by TRunCommands goes
 * through PublishSoon to Publish, which turns the status into a TRemoteView and hands it to the
 * server. A phone's command comes from the server to Carry, which has TRunCommands execute it and
 * sends back the outcome. Start and Stop open and close the server, and changes are published only
 * while it listens.
 */
#include "uRemoteControl.h"

#include "uClassroomAddress.h"
#include "uConfig.h"
#include "uGaugeEx.h"
#include "uRemoteServer.h"
#include "uRemoteWindow.h"
#include "uRunCommands.h"
#include "uRunPhaseLook.h"

#include <QTimer>

using namespace Qt::StringLiterals;

TRemoteView RemoteViewOf(const TRunStatus& status, bool beeps, quint32 warningSeconds)
{
    TRemoteView view;
    view.Shown = ShownText(status.Shown);
    view.Beeps = beeps;
    // A total of 0 would mean dividing by zero. The elapsed time is capped before the cast, since
    // 3,000,000,000 seconds, for example, would turn negative as a qint32.
    view.Percent = status.Total == 0
                       ? 0
                       : GaugePercent(qint32(std::min<quint32>(status.Elapsed, MaxRunTotal)),
                                      qint32(status.Total));
    switch (status.State) {
    case TRunState::Closed:
        view.Phase = u"closed"_s;
        view.PhaseText = u"Chronomètre fermé"_s;
        // Overrides the percentage computed above, so a closed stopwatch shows an empty gauge
        // whatever times the status still holds.
        view.Percent = 0;
        break;
    case TRunState::Ready:
        view.Phase = u"ready"_s;
        view.PhaseText = u"Prêt"_s;
        break;
    case TRunState::Running:
        // The warning is a flag within the Running state, not a state of its own, so a paused run
        // shows as paused even after its warning.
        view.Phase = status.Warning ? u"warning"_s : u"running"_s;
        view.PhaseText = status.Warning ? PhaseAnnouncementText(TRunPhase::Warning, warningSeconds)
                                        : u"En cours"_s;
        break;
    case TRunState::Paused:
        view.Phase = u"paused"_s;
        view.PhaseText = u"En pause"_s;
        break;
    case TRunState::Overtime:
        view.Phase = u"overtime"_s;
        view.PhaseText = PhaseAnnouncementText(TRunPhase::Overtime, warningSeconds);
        break;
    case TRunState::Ended:
        view.Phase = u"ended"_s;
        view.PhaseText = PhaseAnnouncementText(TRunPhase::Ended, warningSeconds);
        break;
    }
    return view;
}

// The server is a child of this object and is deleted with it. The commands object is used by
// every later call and must stay alive as long.
TRemoteControl::TRemoteControl(TRunCommands& commands, QObject* parent)
    : QObject(parent), FCommands(commands), FServer(new TRemoteServer({}, this))
{
    FServer->SetCommandHandler([this](TRemoteCommand command, const TRemoteServer::TReply& reply) {
        Carry(command, reply);
    });
    connect(FServer, &TRemoteServer::PhonesChanged, this, &TRemoteControl::Changed);
    connect(&FCommands, &TRunCommands::StateChanged, this, &TRemoteControl::PublishSoon);
    connect(&FCommands, &TRunCommands::ShownChanged, this, &TRemoteControl::PublishSoon);
}

TRemoteControl::~TRemoteControl() = default;

// Returns nothing on success, or when already on, and otherwise the reason as French text ready to
// be shown.
std::optional<QString> TRemoteControl::Start()
{
    if (IsOn())
        return std::nullopt;
    QHostAddress address;
    // An address in the settings takes precedence; only an empty one leads to a search among the
    // computer's networks.
    if (FCommands.Settings().RemoteAddress.isEmpty()) {
        address = ClassroomAddress(NetworkAddresses());
        if (address.isNull())
            return u"cet ordinateur n'est sur aucun réseau où un téléphone pourrait le joindre."_s;
    } else if (!address.setAddress(FCommands.Settings().RemoteAddress)) {
        return u"l'adresse réglée pour la télécommande (« %1 ») n'en est pas une."_s.arg(
            FCommands.Settings().RemoteAddress);
    }
    if (!FServer->Start(address, quint16(FCommands.Settings().RemotePort)))
        return u"la télécommande ne peut pas écouter sur %1 : %2"_s.arg(address.toString(),
                                                                        FServer->ErrorString());
    // Changes made while the remote was off were not published, so the server gets the current
    // view now rather than at the next change.
    Publish();
    emit Changed();
    return std::nullopt;
}

void TRemoteControl::Stop()
{
    // Listeners get Changed only for an actual stop.
    if (!IsOn())
        return;
    FServer->Stop();
    emit Changed();
}

bool TRemoteControl::IsOn() const
{
    return FServer->IsListening();
}

QUrl TRemoteControl::PageUrl() const
{
    return FServer->PageUrl();
}

int TRemoteControl::Phones() const
{
    return FServer->Phones();
}

void TRemoteControl::ShowWindow(QWidget* owner)
{
    // A failed start does not keep the window closed: it opens and shows the reason.
    const std::optional<QString> failed = Start();
    // A window built for another owner is replaced, so that it belongs to the one asking now.
    if (FWindow == nullptr || FWindow->parentWidget() != owner) {
        delete FWindow;
        FWindow = new TRemoteWindow(*this, owner);
    }
    FWindow->ShowState(failed.value_or(QString()));
    FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
}

void TRemoteControl::PublishSoon()
{
    // The status changes in several steps within one event (a Run moves the state and the
    // digits): the phones are told once they have settled.
    if (FPublishQueued || !IsOn())
        return;
    FPublishQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before publishing, so a change signalled during Publish queues another round
        // instead of being lost.
        FPublishQueued = false;
        Publish();
    });
}

void TRemoteControl::Publish()
{
    // A negative warning time counts as 0; cast directly, -1 would become 4294967295 seconds.
    FServer->Publish(RemoteViewOf(FCommands.Status(), FCommands.Settings().BeepActive,
                                  quint32(std::max(0, FCommands.Settings().WarningTime))));
}

void TRemoteControl::Carry(TRemoteCommand command, const std::function<void(const QString&)>& reply)
{
    TRunRequest request;
    switch (command) {
    case TRemoteCommand::RunPause:
        request = {TRunCommand::RunOrPause, 0};
        break;
    case TRemoteCommand::AddMinute:
        // The amount is in seconds; the commands that move no total pass 0.
        request = {TRunCommand::Adjust, 60};
        break;
    case TRemoteCommand::RemoveMinute:
        request = {TRunCommand::Adjust, -60};
        break;
    case TRemoteCommand::SwitchBeeps:
        request = {TRunCommand::SwitchBeeps, 0};
        break;
    }
    // The phone shows why a command was refused, and clears that once one is done.
    FCommands.Execute(request, [reply](const TRunReply& done) {
        reply(done.Status == TCommandStatus::Done ? QString() : done.Text);
    });
}
