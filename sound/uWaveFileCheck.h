#pragma once

#include "uWaveFile.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class QThread;

// Checks a sound file as a cue would (CheckWaveFile) on a thread of its own, so that the window
// that asks keeps answering while a large floating-point file is read through; says how far it
// has gone and what it found, on the thread that made it. One check at a time.
class TWaveFileCheck : public QObject
{
    Q_OBJECT

public:
    explicit TWaveFileCheck(QObject* parent = nullptr);
    // Stops the check under way and waits for its thread.
    ~TWaveFileCheck() override;
    TWaveFileCheck(const TWaveFileCheck&) = delete;
    TWaveFileCheck& operator=(const TWaveFileCheck&) = delete;

    // Checks the file at path; Finished comes once, after any Progress.
    void Start(const QString& path);
    // Stops the check: Finished then says Unchecked, unless the answer was already there.
    void Cancel();
    bool Running() const;

signals:
    // Now and then while the samples are read: `done` bytes out of `total`.
    void Progress(qint64 done, qint64 total);
    void Finished(TWaveProblem problem, const TWaveFormat& format);

private:
    std::unique_ptr<QThread> FThread;
    std::atomic_bool FStop = false;
};

// Checks the sound files a run will play, each on a thread of its own, so that their first cue
// finds the answer made; the checks end with `owner` at the latest.
void CheckSoundFilesAhead(const QStringList& paths, QObject* owner);

Q_DECLARE_METATYPE(TWaveProblem)
Q_DECLARE_METATYPE(TWaveFormat)
