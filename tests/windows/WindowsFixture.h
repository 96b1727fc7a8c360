#pragma once

#include "TConfigFixture.h"
#include "uSoundThread.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

// Opens the cues' thread before the first case. The cases change XDG_CONFIG_HOME (TConfigFixture),
// and a case's first cue would otherwise start the thread, which reads the environment as it opens
// the sound back end, while a later case changes it: a setenv beside that getenv crashes in getenv.
inline void OpenCueThreadFirst()
{
    SoundThread().WaitUntilOpen();
}

// The control of `window` named `name`; the test ends at once when there is none.
template <typename T> T* Control(const QWidget& window, const QString& name)
{
    auto* control = window.findChild<T*>(name);
    if (control == nullptr)
        qFatal("no control %s", qPrintable(name));
    return control;
}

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
