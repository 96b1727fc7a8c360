#pragma once

#include "uSoundCue.h"
#include "uWarningSound.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <array>
#include <memory>

// The sound output behind the cues: plays them one at a time, so that starting a cue cuts off
// the one playing and the new one plays once from its start. The built-in clips are loaded by
// Open; a file
// is loaded when its cue first plays and kept while its path, date and size stay the same; it
// plays from a private copy that ends in a little silence (see TrailingSilenceMs). A cue
// that cannot be played gives the desktop's warning sound instead, and nothing else.
// Starting and stopping Qt's audio output takes round trips to the sound server, so this object
// lives on a thread of its own (see TSoundPlayer); used on one thread, it works the same.
class TSoundOutput : public QObject
{
    Q_OBJECT

public:
    TSoundOutput();
    ~TSoundOutput() override;

    // Loads the built-in clips and connects to the desktop's event sounds.
    void Open();
    // Lets go of every clip and of the sound server.
    void Close();

    // Plays the cue for a sound setting (see ChooseSoundCue).
    void PlaySetting(qint32 type, const QString& path, TBuiltInSound builtIn);
    void Play(const TSoundCue& cue);
    // Cuts off whatever cue is playing.
    void Stop();

    // The clip of the cue that plays now or is about to, or nullptr (none, or the warning).
    const QSoundEffect* Current() const { return FCurrent; }

signals:
    // A built-in clip has finished loading: ok false when it could not be loaded.
    void BuiltInLoaded(TBuiltInSound sound, bool ok);
    // A cue could not be played and the warning sound was started in its place.
    void WarningPlayed(const TSoundCue& cue);

private:
    QSoundEffect* FileEffect(const QString& path);
    void Start(QSoundEffect* effect, const TSoundCue& cue);
    void PlayWarning(const TSoundCue& cue);
    void EffectStatusChanged(QSoundEffect* effect);
    QSoundEffect* NewEffect(const QUrl& source);

    std::array<QPointer<QSoundEffect>, 2> FBuiltIn; // children, indexed by TBuiltInSound
    QPointer<QSoundEffect> FFile;                   // child: the last file played
    std::unique_ptr<QTemporaryFile> FFileCopy;      // what FFile plays
    QString FFilePath;
    QDateTime FFileModified;
    qint64 FFileSize = -1;
    QPointer<QSoundEffect> FCurrent;
    TSoundCue FCurrentCue;
    std::unique_ptr<TWarningSound> FWarning;
};
