/*
 * Both names are derived from ExeName on each call, never stored.
 */
#include "uProgramEnvironment.h"

#include "uProgramName.h"

QString TApplicationInfo::BaseName() const
{
    return ProgramBaseName(ExeName);
}

QString TApplicationInfo::Title() const
{
    return ApplicationTitle(ExeName);
}
