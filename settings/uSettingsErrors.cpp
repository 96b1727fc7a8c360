/*
 * Words the French messages for settings that cannot be read, written or kept, and throws the
 * errors that carry them. The throwing functions hand over the bare path and reason beside the
 * finished text, so a catcher can use either without parsing the message. A wrong value is raised
 * as an unreadable file, with read access.
 */
#include "uSettingsErrors.h"

#include <QDir>

using namespace Qt::StringLiterals;

QString UnreadableFileText(const QString& file, const QString& reason)
{
    // Both markers are filled in a single pass, so a "%2" inside a file name stays as it is.
    return u"Echec à la lecture du fichier de réglages '%1' : %2. Le fichier est laissé tel "
           u"quel : corrigez-le ou supprimez-le pour repartir des réglages par défaut."_s.arg(
               QDir::toNativeSeparators(file), reason);
}

QString UnwritableFileText(const QString& file, const QString& reason)
{
    return u"Echec à l'enregistrement du fichier de réglages '%1' : %2."_s.arg(
        QDir::toNativeSeparators(file), reason);
}

QString WrongValueReason(const QString& name, const QString& expected)
{
    if (expected.isEmpty())
        return u"type de données incorrect pour '%1'"_s.arg(name);
    return u"la valeur '%1' n'est pas %2"_s.arg(name, expected);
}

void ThrowUnreadable(const QString& file, const QString& reason)
{
    throw ESettingsFileError(UnreadableFileText(file, reason), file, reason, TSettingsAccess::Read);
}

void ThrowUnwritable(const QString& file, const QString& reason)
{
    throw ESettingsFileError(UnwritableFileText(file, reason), file, reason,
                             TSettingsAccess::Write);
}

void ThrowWrongValue(const QString& file, const QString& name, const QString& expected)
{
    // The sentence about the value becomes the reason, so Reason() names the value while the
    // message names the file too.
    ThrowUnreadable(file, WrongValueReason(name, expected));
}

QString NotKeptText(const QString& folder, const QString& reason)
{
    return u"Le dossier des réglages '%1' ne peut pas être écrit : %2. Vardule fonctionne avec "
           u"les réglages qu'il a pu lire (ou ceux par défaut), mais les réglages et la place de "
           u"la fenêtre ne seront pas enregistrés."_s.arg(QDir::toNativeSeparators(folder), reason);
}

QString WriteErrorText(const QString& name)
{
    return u"Echec à la définition des données pour '%1'"_s.arg(name);
}

QString ReadErrorText(const QString& name)
{
    return u"Echec à l'obtention des données pour '%1'"_s.arg(name);
}
