/*
 * Turns requests and replies into single lines of text and back. One table of words serves both
 * directions, so the writer and the parser of requests agree on the spelling. The writers add the
 * line feed, while the parsers expect it to be gone already. Bounds are checked when a request is
 * parsed, not when it is written.
 */
#include "uRunRequest.h"

#include "uRunSettings.h"

#include <QRegularExpression>
#include <array>

using namespace Qt::StringLiterals;

namespace {

struct TCommandWord
{
    TRunCommand Command;
    QByteArrayView Word;
    bool TakesNumber; // Run may, Adjust must
};

constexpr std::array CommandWords{
    TCommandWord{TRunCommand::Run, "run", true},
    TCommandWord{TRunCommand::Pause, "pause", false},
    TCommandWord{TRunCommand::Adjust, "add", true},
    TCommandWord{TRunCommand::Status, "status", false},
    TCommandWord{TRunCommand::QuitStopwatch, "quit-stopwatch", false},
    TCommandWord{TRunCommand::RunOrPause, "run-or-pause", false},
    TCommandWord{TRunCommand::SwitchBeeps, "beeps", false},
    TCommandWord{TRunCommand::Remote, "remote", false},
    TCommandWord{TRunCommand::RemoteOff, "remote-off", false},
};

const TCommandWord& WordOf(TRunCommand command)
{
    for (const TCommandWord& word : CommandWords) {
        if (word.Command == command)
            return word;
    }
    // Reached only by a command without a row, which would then be written as "run": a new
    // TRunCommand needs its row in the table.
    return CommandWords.front();
}

// A number as the request carries it: an optional minus and at most 9 digits, so that it
// always fits.
std::optional<qint64> NumberOf(QByteArrayView text)
{
    // A plus sign does not match, so "add 60" is read but "add +60" is refused.
    static const QRegularExpression number(u"^-?[0-9]{1,9}$"_s);
    const QString asText = QString::fromLatin1(text);
    if (!number.match(asText).hasMatch())
        return std::nullopt;
    return asText.toLongLong();
}

} // namespace

bool ValidAdjustment(qint64 seconds)
{
    // Widened before the minus is applied, so the lower bound is negative even if the constant is
    // unsigned.
    return seconds != 0 && seconds >= -qint64(MaxRunTotal) && seconds <= qint64(MaxRunTotal);
}

bool ValidRunTotal(qint64 seconds)
{
    // 0 is out of bounds here although a request uses it for the total as set; Execute lets it
    // through before asking.
    return seconds >= 1 && seconds <= qint64(MaxRunTotal);
}

QByteArray RequestLine(const TRunRequest& request)
{
    QByteArray line = WordOf(request.Command).Word.toByteArray();
    // A Run of 0 is written as a bare "run", since the parser refuses "run 0".
    if (request.Command == TRunCommand::Adjust ||
        (request.Command == TRunCommand::Run && request.Seconds != 0))
        line += ' ' + QByteArray::number(request.Seconds);
    return line + '\n';
}

std::optional<TRunRequest> ParseRequestLine(QByteArrayView line)
{
    // Splits at the first space only: "add -60" gives "add" and "-60", while a second space stays
    // in the number and makes it fail.
    const qsizetype space = line.indexOf(' ');
    const QByteArrayView word = space < 0 ? line : line.first(space);
    for (const TCommandWord& known : CommandWords) {
        if (word != known.Word)
            continue;
        TRunRequest request{known.Command, 0};
        // Without a number, "run" keeps 0, the total as set; "add" has nothing to move by and is
        // refused.
        if (space < 0)
            return request.Command == TRunCommand::Adjust ? std::nullopt : std::optional(request);
        if (!known.TakesNumber)
            return std::nullopt;
        const std::optional<qint64> number = NumberOf(line.sliced(space + 1));
        if (!number)
            return std::nullopt;
        const bool valid = request.Command == TRunCommand::Adjust ? ValidAdjustment(*number)
                                                                  : ValidRunTotal(*number);
        if (!valid)
            return std::nullopt;
        // The cast loses nothing: at most 9 digits fit in a qint32.
        request.Seconds = qint32(*number);
        return request;
    }
    return std::nullopt;
}

QByteArray ReplyLine(const TRunReply& reply)
{
    QString text = reply.Text;
    // A line break inside the text would end the reply early for a reader that takes one line.
    text.replace(u'\n', u' ').replace(u'\r', u' ');
    return QByteArray::number(int(reply.Status)) + ' ' + text.toUtf8() + '\n';
}

std::optional<TRunReply> ParseReplyLine(QByteArrayView line)
{
    // The shortest reply is a digit and a space, such as "0 ", which gives Done with an empty
    // text.
    if (line.size() < 2 || line.at(1) != ' ')
        return std::nullopt;
    TRunReply reply;
    // These digits are the TCommandStatus values that ReplyLine writes; both must change together.
    switch (line.at(0)) {
    case '0':
        reply.Status = TCommandStatus::Done;
        break;
    case '1':
        reply.Status = TCommandStatus::Refused;
        break;
    case '2':
        reply.Status = TCommandStatus::BadInput;
        break;
    default:
        return std::nullopt;
    }
    reply.Text = QString::fromUtf8(line.sliced(2));
    return reply;
}
