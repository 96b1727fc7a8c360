#include "uWaveFileCheck.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// Progress is told at this pace at most: often enough for a bar to move smoothly.
constexpr qint64 ProgressStepMs = 50;

} // namespace

TWaveFileCheck::TWaveFileCheck(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<TWaveProblem>();
    qRegisterMetaType<TWaveFormat>();
}

TWaveFileCheck::~TWaveFileCheck()
{
    Cancel();
    if (FThread)
        FThread->wait();
}

void TWaveFileCheck::Start(const QString& path)
{
    Cancel();
    if (FThread)
        FThread->wait();
    FStop = false;
    // The signals are sent from the check's thread and reach this object's thread queued; the
    // thread ends before this object does.
    FThread.reset(QThread::create([this, path] {
        QElapsedTimer sinceTold;
        sinceTold.start();
        TWaveFormat format;
        const TWaveProblem problem = CheckWaveFile(path, &format, [&](qint64 done, qint64 total) {
            if (sinceTold.elapsed() >= ProgressStepMs) {
                sinceTold.restart();
                emit Progress(done, total);
            }
            return !FStop.load();
        });
        emit Finished(problem, format);
    }));
    FThread->setObjectName(QLatin1String("Vardule sound file check"));
    FThread->start(QThread::LowPriority);
}

void TWaveFileCheck::Cancel()
{
    FStop = true;
}

bool TWaveFileCheck::Running() const
{
    return FThread && FThread->isRunning();
}

void CheckSoundFilesAhead(const QStringList& paths, QObject* owner)
{
    for (const QString& path : paths) {
        auto* check = new TWaveFileCheck(owner);
        QObject::connect(check, &TWaveFileCheck::Finished, check, &QObject::deleteLater);
        check->Start(path);
    }
}
