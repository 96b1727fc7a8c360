#pragma once

#include <QString>

using namespace Qt::StringLiterals;

// Where a program keeps its settings: the registry key it names, and the file that key is under
// a configuration folder (XDG_CONFIG_HOME) on Linux.
inline QString SettingsKeyPath(const QString& program = u"Vardule"_s, const QString& major = u"4"_s)
{
    return u"Software\\Norvane\\"_s + program + u'\\' + major;
}

inline QString SettingsFileIn(const QString& configHome, const QString& program = u"Vardule"_s,
                              const QString& major = u"4"_s)
{
    return configHome + u"/Norvane/"_s + program + u'/' + major + u".conf"_s;
}
