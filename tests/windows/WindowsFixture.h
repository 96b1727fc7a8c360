#pragma once

#include "TempConfigHome.h"
#include "uConfig.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Config over a real settings file in a private configuration folder, optionally seeded with
// stored values (INI text of the [General] section) before the settings are loaded.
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
    TempConfigHome FHome;
    std::unique_ptr<TConfigInstance> FInstance;
};

// Runs `action` on the next modal window of type T as soon as it is shown; `seen` counts the
// windows handled, so a test can tell whether one appeared at all.
template <typename T> class TModalWatch
{
public:
    explicit TModalWatch(std::function<void(T*)> action) : FAction(std::move(action))
    {
        QObject::connect(&FPoll, &QTimer::timeout, &FPoll, [this] {
            auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            if (window == nullptr || !window->isVisible() || window == FLast)
                return;
            FLast = window;
            ++FSeen;
            FAction(window);
        });
        FPoll.start(5);
    }
    int Seen() const { return FSeen; }

private:
    std::function<void(T*)> FAction;
    QTimer FPoll;
    QPointer<T> FLast;
    int FSeen = 0;
};
