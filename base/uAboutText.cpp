#include "uAboutText.h"

#include "uInfoOS.h"
#include "uInfoVersion.h"
#include "uRegularFile.h"
#include "uVersionData.h"

#include <QDir>
#include <QFileInfo>
#include <QPoint>
#include <QSize>
#include <QStringDecoder>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {
// The room the title takes beyond its text (the program's picture on its left), the credit
// line's, and the box's beyond the wider of the two.
constexpr int TitleRoom = 80;
constexpr int CreditRoom = 8;
constexpr int BoxRoom = 10;
// The information list spans the box's width, InfoMemoRise pixels above its bottom.
constexpr int InfoMemoRise = 90;
constexpr int InfoMemoHeight = 60;
// OK, in the bottom right corner, one pixel in from both edges.
constexpr QSize OkButtonSize(75, 25);
constexpr int OkButtonInset = 1;
} // namespace

TAboutLayout AboutLayout(int titleWidth, int creditWidth, bool hasMail)
{
    TAboutLayout layout;
    const int w = std::max(titleWidth + TitleRoom, creditWidth + CreditRoom);
    layout.BoxWidth = std::max(AboutMinWidth, w + BoxRoom);
    layout.BoxHeight = AboutBaseHeight + (hasMail ? AboutAddressLineHeight : 0);
    layout.InfoMemo = QRect(0, layout.BoxHeight - InfoMemoRise, layout.BoxWidth, InfoMemoHeight);
    const QPoint okCorner(layout.BoxWidth - OkButtonInset, layout.BoxHeight - OkButtonInset);
    layout.OkButton =
        QRect(okCorner - QPoint(OkButtonSize.width(), OkButtonSize.height()), OkButtonSize);
    return layout;
}

bool IsRegistered(const QString& info)
{
    return info != TInfoVersion::InfoNotRegistered;
}

QString CreditLine(const TInfoVersion& info)
{
    return u"Réalisation: %1"_s.arg(info.GetInfo(TInfoPreDef::CompanyName));
}

QString VersionLine(const TInfoVersion& info)
{
    // Passing all values in one call means a percent sign inside one of them is not taken for a
    // place mark. The space before the suffix stays when the suffix is empty.
    return u"Version %1.%2.%3 %4"_s.arg(
        info.GetInfo(TInfoPreDef::MajorVersion), info.GetInfo(TInfoPreDef::MinorVersion),
        info.GetInfo(TInfoPreDef::Release), info.GetInfo(TInfoPreDef::BetaSuffix));
}

QStringList SystemLines(const TInfoOS& os)
{
    const QString platform = os.ServicePack.isEmpty()
                                 ? u"OS: %1."_s.arg(os.PlatformName())
                                 : u"OS: %1 (%2)."_s.arg(os.PlatformName(), os.ServicePack);
    // The build number is filled in by a second call. That works because the first two values are
    // only digits and cannot bring in new place marks.
    return {platform, u"Version: %1.%2 construction: %3."_s.arg(os.MajorText(), os.MinorText())
                          .arg(os.BuildNumber)};
}

QStringList AboutNotes()
{
    return {u"Note:"_s,
            QString(),
            u"Mon adresse:"_s,
            VarduleMakerName(),
            u"1 allée des Horloges"_s,
            u"00000 Exemple-sur-Classe, France"_s};
}

QStringList AboutInfoLines(const TInfoVersion& info, const QStringList& additionalLines,
                           const QStringList& notes)
{
    // An empty string makes a blank line. Each section ends with one except the host system, which
    // is last.
    QStringList lines{u"Description:"_s, info.GetInfo(TInfoPreDef::Comments), QString()};
    if (!additionalLines.isEmpty())
        lines << u"Informations additionnelles:"_s << additionalLines << QString();
    if (!notes.isEmpty())
        lines << notes << QString();
    lines << u"Système hôte:"_s << SystemLines(info.InfoOS());
    return lines;
}

namespace {

// Windows-1252 differs from Latin-1 in 0x80..0x9F only; its five unassigned codes there map to
// the C1 control of the same number, as browsers decode them.
QString DecodeWindows1252(const QByteArray& bytes)
{
    static constexpr std::array<char16_t, 32> high = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and miss the
        // range test below.
        const auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b <= 0x9F ? QChar(high[b - 0x80]) : QChar(char16_t(b)));
    }
    return text;
}

} // namespace

QStringList DecodeInfoAdd(const QByteArray& bytes)
{
    QString text;
    {
        // Stateless makes a sequence left incomplete at the end count as an error instead of being
        // held for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        // One invalid sequence is enough to decode the whole text again as Windows-1252; the two
        // are never mixed.
        if (utf8.hasError())
            text = DecodeWindows1252(bytes);
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.isEmpty())
        return {};

    QStringList lines;
    qsizetype start = 0;
    // The text "a", CR LF, "b", LF, LF, "c" gives "a", "b", an empty line and, after the loop,
    // "c".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(text.mid(start, i - start));
        // Skips the LF of a CR LF pair, which would otherwise add an empty line.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QStringList ReadInfoAdd(const QString& directory)
{
    // Only a regular file is read: a named pipe there would freeze the box, a folder or a
    // device is not a text; each counts as no file.
    const TFileRead file =
        ReadRegularFile(QDir(directory).filePath(InfoAddFileName), InfoAddMaxBytes);
    if (file.Status != TFileRead::TStatus::Read)
        return {};
    QByteArray bytes = file.Bytes;
    if (file.Truncated) {
        // Keep whole lines; a single overlong line is cut, but never inside a UTF-8 sequence.
        const qsizetype lastBreak = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        if (lastBreak >= 0) {
            // The break itself is kept. If the limit fell between CR and LF, the lone CR still
            // ends the line.
            bytes.truncate(lastBreak + 1);
        } else {
            // Steps back over at most three continuation bytes to find the start of the last
            // sequence. A partial one left in place would make DecodeInfoAdd read the entire text
            // as Windows-1252.
            qsizetype end = bytes.size();
            qsizetype back = 0;
            while (back < 3 && end - back - 1 >= 0 &&
                   (static_cast<unsigned char>(bytes.at(end - back - 1)) & 0xC0) == 0x80)
                ++back;
            // If a lead byte stands there, the cut starts at it: an ending of E2 82 has back = 1,
            // and both bytes go. After plain ASCII nothing is cut.
            if (end - back - 1 >= 0 &&
                (static_cast<unsigned char>(bytes.at(end - back - 1)) & 0xC0) == 0xC0)
                bytes.truncate(end - back - 1);
        }
    }
    return DecodeInfoAdd(bytes);
}

QString TMailMessage::Text() const
{
    return u"mailto:"_s + Address + u"?Subject="_s + Subject + u"&Body="_s + Body;
}

QUrl TMailMessage::Url() const
{
    // Only unreserved characters stay as they are (RFC 6068); the "@" of the address too.
    const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(Address, "@") +
                               "?Subject=" + QUrl::toPercentEncoding(Subject) +
                               "&Body=" + QUrl::toPercentEncoding(Body);
    // The parts are already escaped, so an "&" in the subject arrives as %26 and cannot start
    // another field.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

TMailMessage MailMessage(const TInfoVersion& info, const QString& applicationTitle,
                         const QString& exeName)
{
    TMailMessage mail;
    mail.Address = info.GetInfo(TInfoPreDef::eMail);
    // Unlike VersionLine, this omits the release and adds the suffix without a space: 4, 2 and "b"
    // give "Version 4.2b".
    mail.Subject = u"(%1 Version %2.%3%4)"_s.arg(
        applicationTitle, info.GetInfo(TInfoPreDef::MajorVersion),
        info.GetInfo(TInfoPreDef::MinorVersion), info.GetInfo(TInfoPreDef::BetaSuffix));
    mail.Body = u"Information concernant le programme (Ne pas effacer): "_s +
                u"[ExeName:%1]/[FileVersion:%2]/[ProductVersion:%3]"_s.arg(
                    exeName, info.GetInfo(TInfoPreDef::FileVersion),
                    info.GetInfo(TInfoPreDef::ProductVersion));
    return mail;
}
