#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <optional>

// What a phone shows of the stopwatch: the time as the strip shows it, the phase (its name for
// the page's colours, its French words for the teacher), the gauge and the beeps.
struct TRemoteView
{
    QString Shown = QStringLiteral("00:00:00");
    QString Phase =
        QStringLiteral("closed"); // closed, ready, running, paused, warning, overtime, ended
    QString PhaseText = QStringLiteral("Chronomètre fermé");
    int Percent = 0; // the gauge, 0 to 100
    bool Beeps = false;

    bool operator==(const TRemoteView&) const = default;
};

// The view as the live channel sends it: one JSON object with the fields above, and an optional
// message for the phone that sent the last command ("" for none).
QByteArray ViewMessage(const TRemoteView& view);
QByteArray ReplyMessage(const QString& text);

// What the phone's buttons ask, the same for its live channel and its plain form.
enum class TRemoteCommand : quint8
{
    RunPause,     // Run, or Pause while running
    AddMinute,    // +1 min
    RemoveMinute, // -1 min
    SwitchBeeps,  // the beeps on or off
};

// The word the page sends for a command ("run", "plus", "minus", "beeps"), and the command a
// word stands for; nothing for any other text.
QByteArray RemoteCommandWord(TRemoteCommand command);
std::optional<TRemoteCommand> ParseRemoteCommand(QByteArrayView word);
