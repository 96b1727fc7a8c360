#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <optional>

// What another program may ask of the running Vardule, from the command line (through the
// single-instance socket), over D-Bus or from a phone: the same few commands, checked the same
// way.
enum class TRunCommand : quint8
{
    Run,           // opens the stopwatch if needed and runs, or carries on after a pause
    Pause,         // pauses a running run
    Adjust,        // moves this run's total, as the + and - keys do
    Status,        // the state and the time shown
    QuitStopwatch, // closes the stopwatch, as its Quit button does
    RunOrPause,    // pauses a running run, runs otherwise, as the space bar does
    SwitchBeeps,   // switches the beeps of the open stopwatch, as its beep button does
    Remote,        // turns the phones' remote on (opening the stopwatch if needed): its address
    RemoteOff,     // turns the phones' remote off
};

struct TRunRequest
{
    TRunCommand Command = TRunCommand::Status;
    // Run: this run's total in seconds, 0 for the total as set; Adjust: the move in seconds.
    qint32 Seconds = 0;

    bool operator==(const TRunRequest&) const = default;
};

// The exit status of a command, the same for the program that sent it.
enum class TCommandStatus : quint8
{
    Done = 0,     // done, or nothing to do
    Refused = 1,  // the running Vardule could not do it (the reason says why), or none runs
    BadInput = 2, // the command line or the request was not understood: nothing was sent
};

// The running Vardule's answer: the status and one line, the status line or the reason.
struct TRunReply
{
    TCommandStatus Status = TCommandStatus::Done;
    QString Text;

    bool operator==(const TRunReply&) const = default;
};

// Whether a move of a run's total is one the bounds could ever allow: not 0, and no larger
// than the longest run.
bool ValidAdjustment(qint64 seconds);
// Whether a total asked for one run is within the bounds of the run's total.
bool ValidRunTotal(qint64 seconds);

// The request as the one line the socket carries ("run", "run 600", "pause", "add -60",
// "status", "quit-stopwatch", "run-or-pause", "beeps", "remote", "remote-off"), with its line
// feed.
QByteArray RequestLine(const TRunRequest& request);
// The request a line stands for, its line feed taken off; nothing for a line that is not
// exactly one of RequestLine's, with its number within the command's bounds.
std::optional<TRunRequest> ParseRequestLine(QByteArrayView line);

// The reply as one line: the status, a space and the text (UTF-8, line breaks made spaces).
QByteArray ReplyLine(const TRunReply& reply);
std::optional<TRunReply> ParseReplyLine(QByteArrayView line);
