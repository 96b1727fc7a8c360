/*
 * Loads the catalogue into a translator that is freed on failure and lives as long as the
 * application on success.
 */
#include "uQtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace vavedav {

bool InstallQtTranslation(QCoreApplication& application)
{
    auto qtTexts = std::make_unique<QTranslator>();
    // The search falls back from language and country to the language alone.
    if (!qtTexts->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qt"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    qtTexts->setParent(&application);
    return QCoreApplication::installTranslator(qtTexts.release());
}

} // namespace vavedav
