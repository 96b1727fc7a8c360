/*
 * Turns the stopwatch's view and the replies into JSON for the phone, and translates commands to
 * and from their words. Both directions of the translation read the same table, so they cannot
 * disagree.
 */
#include "uRemoteView.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <array>

using namespace Qt::StringLiterals;

namespace {

struct TCommandWord
{
    TRemoteCommand Command;
    QByteArrayView Word;
};

// A command added to the enum needs its row here, or it gets an empty word and is never parsed.
constexpr std::array CommandWords{
    TCommandWord{TRemoteCommand::RunPause, "run"},
    TCommandWord{TRemoteCommand::AddMinute, "plus"},
    TCommandWord{TRemoteCommand::RemoveMinute, "minus"},
    TCommandWord{TRemoteCommand::SwitchBeeps, "beeps"},
};

} // namespace

QByteArray ViewMessage(const TRemoteView& view)
{
    const QJsonObject object{
        {u"shown"_s, view.Shown},     {u"phase"_s, view.Phase}, {u"phaseText"_s, view.PhaseText},
        {u"percent"_s, view.Percent}, {u"beeps"_s, view.Beeps},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray ReplyMessage(const QString& text)
{
    return QJsonDocument(QJsonObject{{u"message"_s, text}}).toJson(QJsonDocument::Compact);
}

QByteArray RemoteCommandWord(TRemoteCommand command)
{
    for (const TCommandWord& word : CommandWords) {
        if (word.Command == command)
            return word.Word.toByteArray();
    }
    return {};
}

std::optional<TRemoteCommand> ParseRemoteCommand(QByteArrayView word)
{
    for (const TCommandWord& known : CommandWords) {
        // The bytes must match exactly: "run" gives RunPause, while "Run" or "run " falls through
        // to nullopt.
        if (known.Word == word)
            return known.Command;
    }
    return std::nullopt;
}
