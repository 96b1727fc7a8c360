/*
 * Turns a version resource into the thirteen strings and four numbers that GetInfo serves. The
 * constructor reads the strings once, in TInfoPreDef order, so an entry's value is also its index
 * in FStrings. The numbers are cut out of the FileVersion string on each request, and the suffix
 * is asked of the owner each time.
 */
#include "uInfoVersion.h"

#include "uVarduleError.h"

using namespace Qt::StringLiterals;

const QString TInfoVersion::InfoNotRegistered = u"Info not registered"_s;

TInfoVersion::TInfoVersion(const TVersionOwner* owner, const TVersionResource* resource,
                           const TOSVersion& os)
    : FInfoOS(std::make_unique<TInfoOS>(os)), FOwner(owner)
{
    // The resource is only read here, but the owner's pointer is kept, so a non-null owner must
    // outlive this object.
    ReadVersionInfo(resource);
}

QString TInfoVersion::KeyName(TInfoPreDef key)
{
    // Same order as TInfoPreDef, whose value indexes this table; entries from MajorVersion on have
    // no key here.
    static const char* const names[StringCount] = {"CompanyName",
                                                   "FileDescription",
                                                   "FileVersion",
                                                   "InternalName",
                                                   "LegalCopyright",
                                                   "LegalTradeMarks",
                                                   "OriginalFileName",
                                                   "ProductName",
                                                   "ProductVersion",
                                                   "Comments",
                                                   "BuildFlags",
                                                   "eMail",
                                                   "URL"};
    return QLatin1String(names[static_cast<int>(key)]);
}

void TInfoVersion::ReadVersionInfo(const TVersionResource* resource)
{
    if (resource == nullptr)
        return;
    QString translation;
    if (!resource->Translations.isEmpty()) {
        const auto& t = resource->Translations.first();
        // Four hex digits each, zero-padded: language 0x040C and code page 0x04E4 give "040C04E4".
        translation = u"%1%2"_s.arg(t.Language, 4, 16, QLatin1Char('0'))
                          .arg(t.CodePage, 4, 16, QLatin1Char('0'))
                          .toUpper();
    }
    for (int i = 0; i < StringCount; ++i) {
        const auto value = resource->Lookup(u"\\StringFileInfo\\"_s + translation + u'\\' +
                                            KeyName(static_cast<TInfoPreDef>(i)));
        // A missing or empty string still takes its place, or all later indexes would shift.
        FStrings.append(value && !value->isEmpty() ? *value : InfoNotRegistered);
    }
}

const QString& TInfoVersion::StringAt(int index) const
{
    // Without a version resource the list is empty: a lookup is an error, never a wild read.
    if (index < 0 || index >= FStrings.size())
        throw EVarduleError(u"Index de liste hors limites (%1)"_s.arg(index));
    return FStrings.at(index);
}

QString TInfoVersion::GetInfo(quint8 index) const
{
    if (index < StringCount)
        return StringAt(index);
    switch (static_cast<TInfoPreDef>(index)) {
    case TInfoPreDef::MajorVersion:
    case TInfoPreDef::MinorVersion:
    case TInfoPreDef::Release:
    case TInfoPreDef::Build:
        // Entries 13..16 become parts 1..4. They read FileVersion through StringAt, so they too
        // throw when there was no resource.
        return VersionPart(index - StringCount + 1);
    case TInfoPreDef::BetaSuffix:
        return FOwner != nullptr && FOwner->Beta() ? u"ß"_s : QString();
    default:
        return QString();
    }
}

QString TInfoVersion::VersionPart(int n) const
{
    QString t = StringAt(static_cast<int>(TInfoPreDef::FileVersion));
    for (int i = 1; i <= 3; ++i) {
        const qsizetype dot = t.indexOf(u'.');
        if (i == n)
            return dot < 0 ? QString() : t.left(dot);
        if (dot >= 0)
            t.remove(0, dot + 1);
    }
    return t;
}
