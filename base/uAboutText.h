#pragma once

#include "uProgramName.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

class TInfoOS;
class TInfoVersion;

// Where the about box puts its parts, from the measured widths of its two widest texts.
struct TAboutLayout
{
    int BoxWidth = 0;  // client width
    int BoxHeight = 0; // client height
    QRect InfoMemo;
    QRect OkButton;
};

inline constexpr int AboutMinWidth = 250;
inline constexpr int AboutBaseHeight = 192;
inline constexpr int AboutAddressLineHeight = 16;

// titleWidth: the application title in the title font; creditWidth: the credit line in the
// body font.
TAboutLayout AboutLayout(int titleWidth, int creditWidth, bool hasMail);

// Whether a version string holds a value ("Info not registered" does not).
bool IsRegistered(const QString& info);

QString CreditLine(const TInfoVersion& info);  // "Réalisation: <maker>"
QString VersionLine(const TInfoVersion& info); // "Version 4.2.0 " and the pre-release mark

// The two lines that describe the host system.
QStringList SystemLines(const TInfoOS& os);

// The notes Vardule's about box lists after its description: the maker's postal address.
QStringList AboutNotes();

// The information list: description, the additional lines (when any), the notes (when any)
// and the host system.
QStringList AboutInfoLines(const TInfoVersion& info, const QStringList& additionalLines,
                           const QStringList& notes);

// The optional file of additional lines, next to the program file.
inline const QString InfoAddFileName = QStringLiteral("info.add");
// Only the first part of a larger file is read: the box opens at once whatever lies there.
inline constexpr qint64 InfoAddMaxBytes = 64 * 1024;

// The text of an additional-lines file as lines: UTF-8 (a leading byte-order mark dropped), or
// Windows-1252 when the bytes are not valid UTF-8. Lines end at CR LF, LF or CR; a final line
// break does not start another line.
QStringList DecodeInfoAdd(const QByteArray& bytes);
// The lines of "info.add" in directory: none when the file is absent, empty, unreadable or not a
// regular file.
// A file larger than InfoAddMaxBytes is read up to its last whole line within the limit.
QStringList ReadInfoAdd(const QString& directory);

// The new mail to the maker, its three parts as they read before any escaping.
struct TMailMessage
{
    QString Address;
    QString Subject;
    QString Body;

    // "mailto:<address>?Subject=<subject>&Body=<body>", unescaped.
    QString Text() const;
    // The same address as a mailto: URL, the address, subject and body percent-encoded.
    QUrl Url() const;
};

// exeName: the program file's name without its directory, with its extension.
TMailMessage MailMessage(const TInfoVersion& info, const QString& applicationTitle,
                         const QString& exeName);
