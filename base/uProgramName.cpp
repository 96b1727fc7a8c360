/*
 * Derives the program's base name and title from its file path.
 */
#include "uProgramName.h"

#include <QFileInfo>

QString ProgramBaseName(const QString& programFilePath)
{
    const QString name = QFileInfo(programFilePath).fileName();
    // The first dot counts: "a.b.exe" gives "a", and ".exe" an empty name.
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString ApplicationTitle(const QString& programFilePath)
{
    const QString base = ProgramBaseName(programFilePath);
    return base.left(1) + base.mid(1).toLower();
}
