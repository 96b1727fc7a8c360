/*
 * Turns the program's arguments into a single TCommandLine: a plain start, help, version, a
 * request to send, or a one-line French reason for refusing them. Nothing is printed or carried
 * out here; main acts on the result. The Options table feeds both the parser and the help text,
 * while CommandOptions says which of its names are commands. ParseCommandLine settles syntax
 * first, then help and version, then that at most one command is given, and checks values last.
 * Durations and adjustments are computed as 64-bit seconds and narrowed only once their limits
 * have been checked.
 */
#include "uCommandLine.h"

#include "uRunSettings.h"
#include "uRunStatus.h"
#include "uVersionData.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The help's layout: the options' column, then their descriptions, within the line's width.
constexpr qsizetype HelpNameWidth = 22;
constexpr qsizetype HelpLineWidth = 80;

// One of Vardule's options: its names, the name of its value (empty for none) and its
// description.
struct TOptionText
{
    // The first name is not special: the parser treats them as aliases, so isSet("help") is also
    // true for -h.
    QStringView Names; // separated by ','
    // A name here makes the value mandatory for the parser. The duration of --run may be left out,
    // so that option leaves this empty and the duration arrives as a positional argument.
    QStringView ValueName;
    QStringView Description;
    // Written by hand, so it has to be kept in step with Names and ValueName.
    QStringView Shown; // as the help shows it
};

constexpr QStringView RunName = u"run";
constexpr QStringView PauseName = u"pause";
constexpr QStringView AddName = u"add";
constexpr QStringView StatusName = u"status";
constexpr QStringView QuitStopwatchName = u"quit-stopwatch";
constexpr QStringView RemoteName = u"remote";
constexpr QStringView RemoteOffName = u"remote-off";
constexpr QStringView HelpName = u"help";
constexpr QStringView VersionName = u"version";

constexpr std::array Options{
    TOptionText{RunName, u"",
                u"lance le chronométrage, en ouvrant le chronomètre s'il est fermé, "
                u"ou le reprend après une pause ; avec une DURÉE, ce "
                u"chronométrage-ci dure autant (la durée enregistrée ne change pas)",
                u"--run [DURÉE]"},
    TOptionText{PauseName, u"", u"met en pause le chronométrage en cours", u"--pause"},
    TOptionText{AddName, u"SECONDES",
                u"ajoute au total du chronométrage (un nombre négatif en retire), comme les "
                u"touches + et -, dans les mêmes limites",
                u"--add SECONDES"},
    TOptionText{StatusName, u"",
                u"écrit l'état (closed, ready, running, paused, overtime ou ended) et le temps "
                u"affiché, HH:MM:SS",
                u"--status"},
    TOptionText{QuitStopwatchName, u"", u"ferme le chronomètre, comme le bouton Quit",
                u"--quit-stopwatch"},
    TOptionText{RemoteName, u"",
                u"allume la télécommande des téléphones (en ouvrant le chronomètre s'il est "
                u"fermé) et écrit l'adresse de sa page, jeton compris",
                u"--remote"},
    TOptionText{RemoteOffName, u"", u"éteint la télécommande et oublie son jeton", u"--remote-off"},
    TOptionText{u"h,help", u"", u"affiche cette aide", u"-h, --help"},
    TOptionText{u"v,version", u"", u"affiche la version", u"-v, --version"},
};

// Qt's own options, which QApplication takes off the command line itself: those followed by a
// value, then those without.
constexpr std::array QtValueOptions{
    u"platform",        u"platformpluginpath",
    u"platformtheme",   u"plugin",
    u"qwindowgeometry", u"qwindowicon",
    u"qwindowtitle",    u"session",
    u"display",         u"geometry",
    u"style",           u"stylesheet",
    u"qmljsdebugger",   u"name",
    u"title",           u"visual",
    u"ncols",           u"cmap",
};
constexpr std::array QtFlagOptions{u"reverse", u"widgetcount", u"nograb", u"dograb", u"sync"};

// A command needs an entry here and in Options. With only the Options entry it would parse but
// count as no command, giving a plain start; with only this one it would be refused as unknown.
constexpr std::array CommandOptions{
    std::pair{RunName, TRunCommand::Run},
    std::pair{PauseName, TRunCommand::Pause},
    std::pair{AddName, TRunCommand::Adjust},
    std::pair{StatusName, TRunCommand::Status},
    std::pair{QuitStopwatchName, TRunCommand::QuitStopwatch},
    std::pair{RemoteName, TRunCommand::Remote},
    std::pair{RemoteOffName, TRunCommand::RemoteOff},
};

// Shown both in the help and in the refusal of a bad duration. The patterns in ParseDuration
// decide what is really accepted, so the two change together.
const QString DurationForms = u"HH:MM:SS, MM:SS, ou un nombre suivi de s, min ou h, comme 10min"_s;

// The reason carries neither prefix nor line break: main adds "Vardule : " before it and the
// newline after it.
TCommandLine Invalid(const QString& reason)
{
    return {TCommandLineAction::Invalid, {}, reason};
}

// The longest part of a value a reason quotes.
constexpr qsizetype QuotedMax = 40;

// «\u00a0text\u00a0», as French quotes a value, on the reason's one line: a control character
// shows as its code (a line break would split the reason), a long value is cut.
QString Quoted(const QString& text)
{
    QString shown;
    for (const QChar c : text.left(QuotedMax)) {
        if (c.isPrint())
            shown += c;
        else
            shown += u"\\u%1"_s.arg(c.unicode(), 4, 16, QChar(u'0'));
    }
    if (text.size() > QuotedMax)
        shown += u'…';
    return u"«\u00a0"_s + shown + u"\u00a0»"_s;
}

// Words of `text` on lines of `width` characters at most, each line after the first indented.
QString Wrapped(QStringView text, qsizetype width, qsizetype indent)
{
    QString out;
    qsizetype lineLength = 0;
    for (const QStringView word : text.tokenize(u' ', Qt::SkipEmptyParts)) {
        // The 1 is the space before the word. With a width of 58 and 50 characters on the line, a
        // word of 7 still fits (58) and one of 8 starts a new line. The lineLength > 0 test keeps
        // a word longer than the width whole on a line of its own, with no blank line before it.
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            out += u'\n' + QString(indent, u' ');
            // The indent is not counted, so callers pass the width left beside it: the help gives
            // 80 - 22 = 58 for descriptions indented by 22.
            lineLength = 0;
        } else if (lineLength > 0) {
            out += u' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
    }
    return out;
}

} // namespace

// Gives seconds, or nothing for text in neither form; a bare "90" is refused because it has no
// unit. Only the form is judged: "0s" gives 0, and the caller applies the limits.
std::optional<qint64> ParseDuration(QStringView text)
{
    // At most 9 digits to a number, so that no sum overflows.
    static const QRegularExpression clock(u"^(?:([0-9]{1,9}):)?([0-9]{1,9}):([0-5][0-9])$"_s);
    static const QRegularExpression counted(u"^([0-9]{1,9})(s|min|h)$"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = clock.match(text.toString()); match.hasMatch()) {
        // Without hours the minutes may pass 59: "90:00" gives 90 * 60 = 5400, the same as
        // "1:30:00".
        const bool withHours = match.hasCaptured(1);
        const qint64 minutes = match.capturedView(2).toLongLong();
        // After hours, the minutes are a clock's: 01:90:00 is no time.
        if (withHours && (match.capturedView(2).size() != 2 || minutes > 59))
            return std::nullopt;
        const qint64 hours = withHours ? match.capturedView(1).toLongLong() : 0;
        return hours * 3600 + minutes * 60 + match.capturedView(3).toLongLong();
    }
    if (const QRegularExpressionMatch match = counted.match(text.toString()); match.hasMatch()) {
        const qint64 number = match.capturedView(1).toLongLong();
        // The pattern ignores case, so the unit is lowered before it is compared: "10MIN" gives 10
        // * 60 = 600.
        const QString unit = match.captured(2).toLower();
        return number * (unit == u"h"_s ? 3600 : unit == u"min"_s ? 60 : 1);
    }
    return std::nullopt;
}

// `arguments` starts with the program's name, as argv does; the parser skips that first entry.
TCommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform xcb), never bundled letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const TOptionText& option : Options) {
        const QStringList names = option.Names.toString().split(u',');
        if (option.ValueName.isEmpty())
            parser.addOption(QCommandLineOption(names, option.Description.toString()));
        else
            parser.addOption(QCommandLineOption(names, option.Description.toString(),
                                                option.ValueName.toString()));
    }
    // The arguments are read before any application object has removed Qt's options, so they must
    // be known here or they would be refused. Declaring that these take a value also keeps the
    // "xcb" of "-platform xcb" from counting as a positional argument.
    for (const QStringView name : QtValueOptions) {
        QCommandLineOption option(name.toString(), {}, u"valeur"_s);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QStringView name : QtFlagOptions) {
        QCommandLineOption option(name.toString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // parse only reports failure, where QCommandLineParser's process would print a message and
    // exit by itself.
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            const QString name = parser.unknownOptionNames().constFirst();
            return Invalid(u"option inconnue : "_s + (name.size() == 1 ? u"-"_s : u"--"_s) + name +
                           u" (Vardule --help les donne toutes)"_s);
        }
        // The only other failure: an option's value is missing.
        return Invalid(u"--add attend un nombre de secondes"_s);
    }
    // Help wins over version, and both win over commands, even conflicting ones. An unknown option
    // has already been refused by then, --help or not.
    if (parser.isSet(HelpName.toString()))
        return {TCommandLineAction::Help, {}, {}};
    if (parser.isSet(VersionName.toString()))
        return {TCommandLineAction::Version, {}, {}};

    QStringList commands;
    TRunRequest request;
    for (const auto& [name, command] : CommandOptions) {
        // optionNames repeats a name for each time it was given, which isSet would not show.
        const auto times = parser.optionNames().count(name.toString());
        if (times == 0)
            continue;
        if (times > 1)
            return Invalid(u"--"_s + name + u" est donné deux fois"_s);
        commands << u"--"_s + name;
        request.Command = command;
    }
    if (commands.size() > 1)
        return Invalid(u"une seule commande à la fois ("_s + commands.join(u", "_s) + u')');

    const QStringList positional = parser.positionalArguments();
    // The test on `commands` is needed because request.Command holds only its default when no
    // command was given. So "10min" alone is refused, and "--run 10min 5min" is refused quoting
    // "5min", the first argument beyond the one allowed.
    const qsizetype allowed = request.Command == TRunCommand::Run && !commands.isEmpty() ? 1 : 0;
    if (positional.size() > allowed)
        return Invalid(u"argument inattendu : "_s + Quoted(positional.at(allowed)));
    if (commands.isEmpty())
        return {TCommandLineAction::Start, {}, {}};

    if (request.Command == TRunCommand::Run && !positional.isEmpty()) {
        const std::optional<qint64> total = ParseDuration(positional.constFirst());
        if (!total)
            return Invalid(u"durée invalide : "_s + Quoted(positional.constFirst()) + u" ("_s +
                           DurationForms + u')');
        // Checked before the narrowing below: nine digits of hours come to about 3.6e12 seconds,
        // far beyond a qint32. Without a duration, Seconds keeps its default.
        if (!ValidRunTotal(*total))
            return Invalid(u"durée hors limites : "_s + Quoted(positional.constFirst()) +
                           u" (de 00:00:01 à "_s + ShownText(MaxRunTotal) + u')');
        request.Seconds = qint32(*total);
    }
    if (request.Command == TRunCommand::Adjust) {
        // A sign is optional, and nine digits at most keep the conversion from overflowing. An
        // empty value is refused here too.
        static const QRegularExpression number(u"^[+-]?[0-9]{1,9}$"_s);
        const QString value = parser.value(AddName.toString());
        if (!number.match(value).hasMatch())
            return Invalid(u"nombre de secondes invalide : "_s + Quoted(value) +
                           u" (un nombre entier, négatif pour retirer du temps)"_s);
        const qint64 seconds = value.toLongLong();
        if (!ValidAdjustment(seconds))
            return Invalid(u"nombre de secondes hors limites : "_s + Quoted(value) +
                           u" (de -%1 à %1, sauf 0)"_s.arg(MaxRunTotal));
        request.Seconds = qint32(seconds);
    }
    return {TCommandLineAction::Send, request, {}};
}

QString CommandLineHelp()
{
    QString help = u"Utilisation : Vardule [commande]\n"_s +
                   Wrapped(u"Grand chronomètre de classe. Sans commande, ouvre Vardule (ou ramène "
                           u"au premier plan celui qui tourne) ; une commande est transmise au "
                           u"Vardule qui tourne.",
                           HelpLineWidth, 0) +
                   u"\n\nCommandes et options :\n"_s;
    for (const TOptionText& option : Options) {
        QString line = u"  "_s + option.Shown;
        // Pads to the descriptions' column, always with at least one space. "  --quit-stopwatch"
        // has 18 characters and gets 4 more, making 22. A Shown of 20 characters or more ends past
        // the column, so its description starts on the next line, indented to the same place.
        line += QString(std::max<qsizetype>(1, HelpNameWidth - line.size()), u' ');
        if (line.size() > HelpNameWidth)
            line += u'\n' + QString(HelpNameWidth, u' ');
        help += line + Wrapped(option.Description, HelpLineWidth - HelpNameWidth, HelpNameWidth) +
                u'\n';
    }
    const QString durations =
        u"DURÉE : "_s + DurationForms + u", de 00:00:01 à "_s + ShownText(MaxRunTotal) + u'.';
    help += u'\n' + Wrapped(durations, HelpLineWidth, 0) + u'\n' +
            Wrapped(u"Sortie : 0 fait (ou rien à faire), 1 refusé, la raison écrite sur la sortie "
                    u"d'erreur, ou Vardule n'est pas lancé, 2 option ou valeur invalide (rien "
                    u"n'est transmis).",
                    HelpLineWidth, 0) +
            u'\n';
    return help;
}

QString VersionLine()
{
    // If the lookup finds nothing, the version is empty and the line is still printed, with the
    // name alone.
    const QString version = VarduleVersionResource()
                                .Lookup(u"\\StringFileInfo\\040C04E4\\FileVersion"_s)
                                .value_or(QString());
    return u"Vardule "_s + version;
}
