#pragma once

#include "uInfoOS.h"
#include "uVersionData.h"

#include <QString>
#include <QStringList>
#include <memory>

// GetInfo's entries: the version strings, by their index in the version resource's string
// table (0..12), then the file version's numbers and the pre-release suffix.
enum class TInfoPreDef : quint8
{
    CompanyName,
    FileDescription,
    FileVersion,
    InternalName,
    LegalCopyright,
    LegalTradeMarks,
    OriginalFileName,
    ProductName,
    ProductVersion,
    Comments,
    BuildFlags,
    eMail,
    URL,
    MajorVersion, // 13
    MinorVersion,
    Release,
    Build,
    BetaSuffix, // 17: "ß" for a pre-release, empty otherwise
};

// What the version information needs of its owner: the pre-release flag.
class TVersionOwner
{
public:
    virtual bool Beta() const = 0;

protected:
    ~TVersionOwner() = default;
};

// The program's version strings and numbers, the host system and the about box's note lines.
class TInfoVersion
{
public:
    static constexpr int StringCount = 13;
    static const QString InfoNotRegistered;

    // Reads the strings of resource (none: no version resource) under its first translation.
    TInfoVersion(const TVersionOwner* owner, const TVersionResource* resource,
                 const TOSVersion& os = TOSVersion::Current());

    // 0..12 the strings, 13..16 the file version's numbers, 17 the pre-release suffix.
    QString GetInfo(quint8 index) const;
    QString GetInfo(TInfoPreDef entry) const { return GetInfo(static_cast<quint8>(entry)); }
    QString VersionPart(int n) const;

    QStringList& Notes() { return FNotes; }
    const QStringList& Notes() const { return FNotes; }
    const TInfoOS& InfoOS() const { return *FInfoOS; }

    static QString KeyName(TInfoPreDef key);

private:
    void ReadVersionInfo(const TVersionResource* resource);
    const QString& StringAt(int index) const;

    QStringList FStrings;
    std::unique_ptr<TInfoOS> FInfoOS;
    QStringList FNotes;
    const TVersionOwner* FOwner;
};
