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

// Plays the sound cues, one at a time: starting a cue cuts off the one playing, and the new
// one plays once from its start. The built-in clips are loaded when the player is made; a file
// is loaded when its cue first plays and kept while its path, date and size stay the same; it
// plays from a private copy that ends in a little silence (see TrailingSilenceMs). A cue
// that cannot be played gives the desktop's warning sound instead, and nothing else.
// Lives on the user-interface thread; Play returns at once.
class TSoundPlayer : public QObject
{
    Q_OBJECT

public:
    explicit TSoundPlayer(QObject* parent = nullptr);
    ~TSoundPlayer() override;

    void Play(const TSoundCue& cue);
    // Cuts off whatever cue is playing.
    void Stop();

    // The loaded clip of a built-in sound.
    const QSoundEffect& BuiltInEffect(TBuiltInSound sound) const;
    // The clip of the cue that plays now or is about to, or nullptr (none, or the warning).
    const QSoundEffect* Current() const { return FCurrent; }

signals:
    // A cue could not be played and the warning sound was started in its place.
    void WarningPlayed(const TSoundCue& cue);

private:
    QSoundEffect* FileEffect(const QString& path);
    void Start(QSoundEffect* effect, const TSoundCue& cue);
    void PlayWarning(const TSoundCue& cue);
    void EffectStatusChanged(QSoundEffect* effect);

    std::array<QSoundEffect*, 2> FBuiltIn{};   // children, indexed by TBuiltInSound
    QPointer<QSoundEffect> FFile;              // child: the last file played
    std::unique_ptr<QTemporaryFile> FFileCopy; // what FFile plays
    QString FFilePath;
    QDateTime FFileModified;
    qint64 FFileSize = -1;
    QPointer<QSoundEffect> FCurrent;
    TSoundCue FCurrentCue;
    TWarningSound FWarning;
};
