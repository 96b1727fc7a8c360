#pragma once

#include "TConfigInstance.h"
#include "TempConfigHome.h"

#include <QDir>
#include <QSettings>
#include <memory>

using namespace Qt::StringLiterals;

// Config over a real settings file in a private configuration folder, for the fixture's life (the
// tests' and the benchmarks' one way to have Config), optionally seeded with stored values (INI
// text of the [General] section) before the settings are loaded.
class TConfigFixture
{
public:
    explicit TConfigFixture(const QString& stored = {}, int screenWidth = 1024)
    {
        QDir().mkpath(QFileInfo(FHome.KeyFile()).path());
        if (!stored.isEmpty())
            FHome.WriteKeyFile(u"[General]\n"_s + stored);
        FInstance = std::make_unique<TConfigInstance>(FHome.Environment(u"Vardule"_s, screenWidth));
    }

    const TempConfigHome& Home() const { return FHome; }
    // The settings file as it is on disk now.
    QVariant Stored(const QString& name) const
    {
        return QSettings(FHome.KeyFile(), QSettings::IniFormat).value(name);
    }
    bool IsStored(const QString& name) const
    {
        return QSettings(FHome.KeyFile(), QSettings::IniFormat).contains(name);
    }

private:
    TempConfigHome FHome; // first made, last gone: the folder outlives the settings
    std::unique_ptr<TConfigInstance> FInstance;
};
