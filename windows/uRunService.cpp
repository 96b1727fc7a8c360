/*
 * Carries D-Bus calls to the stopwatch's commands and its state back to the bus. Each command slot
 * passes its request to FCommands->Execute with a handler from ReplyTo, which keeps the call and
 * answers it when the result comes. The property getters read FCommands->Status() afresh, so
 * nothing is cached here. State changes arrive through Tell, which sends them out. FCommands is
 * not owned and is used without a null check, so it must outlive the calls.
 */
#include "uRunService.h"

#include "uRunCommands.h"
#include "uVersionData.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QMetaClassInfo>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

// Sends the reply to a call once the command is done: nothing, or the error with its reason.
TRunCommands::TReplyHandler ReplyTo(const QDBusMessage& call, const QDBusConnection& bus)
{
    // Without this, Qt would send its own empty reply as soon as the slot returns, before the
    // command's result is known.
    call.setDelayedReply(true);
    return [call, bus](const TRunReply& reply) {
        QDBusMessage answer;
        switch (reply.Status) {
        case TCommandStatus::Done:
            answer = call.createReply();
            break;
        case TCommandStatus::Refused:
            // A refusal has its own error name under the interface, so a caller can tell it from
            // InvalidArgs.
            answer = call.createErrorReply(TRunService::InterfaceName() + u".Error.Refused"_s,
                                           reply.Text);
            break;
        case TCommandStatus::BadInput:
            answer = call.createErrorReply(QDBusError::InvalidArgs, reply.Text);
            break;
        }
        QDBusConnection(bus).send(answer);
    };
}

} // namespace

TRunService::TRunService(TRunCommands* commands, QObject* parent)
    : QObject(parent), FCommands(commands), FBus(u"none"_s)
{
    connect(commands, &TRunCommands::StateChanged, this, [this](TRunState state) { Tell(state); });
}

TRunService::~TRunService()
{
    // A Register that failed on the name has already taken its object off the bus.
    if (!FRegistered)
        return;
    FBus.unregisterService(ServiceName());
    FBus.unregisterObject(ObjectPath());
}

QString TRunService::ServiceName()
{
    return VarduleApplicationId();
}

QString TRunService::ObjectPath()
{
    // An id a.b.c gives the path /a/b/c.
    return u'/' + QString(VarduleApplicationId()).replace(u'.', u'/');
}

QString TRunService::InterfaceName()
{
    const QMetaObject& type = staticMetaObject;
    return QString::fromUtf8(type.classInfo(type.indexOfClassInfo("D-Bus Interface")).value());
}

bool TRunService::Register(const QDBusConnection& bus)
{
    FBus = bus;
    if (!FBus.isConnected()) {
        qWarning("Vardule: no D-Bus session bus: the stopwatch is not offered there");
        return false;
    }
    if (!FBus.registerObject(ObjectPath(), this,
                             QDBusConnection::ExportScriptableSlots |
                                 QDBusConnection::ExportScriptableSignals |
                                 QDBusConnection::ExportAllProperties)) {
        qWarning("Vardule: cannot offer the stopwatch on D-Bus at %s", qPrintable(ObjectPath()));
        return false;
    }
    // The name comes after the object, so a program that sees the name appear finds the object
    // already there.
    if (!FBus.registerService(ServiceName())) {
        qWarning("Vardule: the D-Bus name %s is taken: %s", qPrintable(ServiceName()),
                 qPrintable(FBus.lastError().message()));
        // FRegistered stays false on this path, so the destructor would not remove the object.
        FBus.unregisterObject(ObjectPath());
        return false;
    }
    FRegistered = true;
    return true;
}

QString TRunService::state() const
{
    return RunStateName(FCommands->Status().State);
}

QString TRunService::shown() const
{
    return ShownText(FCommands->Status().Shown);
}

uint TRunService::totalSeconds() const
{
    return FCommands->Status().Total;
}

uint TRunService::elapsedSeconds() const
{
    return FCommands->Status().Elapsed;
}

void TRunService::Run(const QDBusMessage& call)
{
    FCommands->Execute({TRunCommand::Run, 0}, ReplyTo(call, FBus));
}

void TRunService::Pause(const QDBusMessage& call)
{
    FCommands->Execute({TRunCommand::Pause, 0}, ReplyTo(call, FBus));
}

void TRunService::Adjust(int seconds, const QDBusMessage& call)
{
    FCommands->Execute({TRunCommand::Adjust, seconds}, ReplyTo(call, FBus));
}

void TRunService::QuitStopwatch(const QDBusMessage& call)
{
    FCommands->Execute({TRunCommand::QuitStopwatch, 0}, ReplyTo(call, FBus));
}

void TRunService::Tell(TRunState state)
{
    const QString name = RunStateName(state);
    emit StateChanged(name);
    if (!FRegistered)
        return;
    // Property watchers (busctl monitor, a panel applet) learn of it the standard way too.
    QDBusMessage changed = QDBusMessage::createSignal(
        ObjectPath(), u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s);
    // The signal's arguments are the interface, the changed values and the names of invalidated
    // properties. Only State is carried: watchers must read Shown and the seconds themselves.
    changed << InterfaceName() << QVariantMap{{u"State"_s, name}} << QStringList();
    FBus.send(changed);
}
