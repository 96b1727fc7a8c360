#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// A program's version resource: its translation entries and its string table, looked up by
// path ("\VarFileInfo\Translation", "\StringFileInfo\040C04E4\CompanyName"). Paths are matched
// without regard to letter case.
struct TVersionResource
{
    struct TTranslation
    {
        quint16 Language = 0;
        quint16 CodePage = 0;
    };

    QList<TTranslation> Translations;
    QHash<QString, QString> Strings; // full lookup path -> text

    // The text stored under a "\StringFileInfo\<key>\<name>" path, if any.
    std::optional<QString> Lookup(const QString& path) const;
};

// The version data compiled into Vardule.
const TVersionResource& VarduleVersionResource();

// The maker's name ("Norvane"): the settings' key and folder, the single-instance name and the
// about box's address are under it. Set once, with the version, in the top CMakeLists.txt.
QString VarduleMakerName();
// Vardule's application id ("example.norvane.Vardule"): its desktop entry's and icon's name,
// set there too.
QString VarduleApplicationId();
