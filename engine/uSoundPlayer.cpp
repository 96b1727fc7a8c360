#include "uSoundPlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QUrl>

namespace {

// QSoundEffect stops its audio output as soon as it has handed over the last sample, and the
// sound server drops what it still holds: about a tenth of a second of the end of the sound.
// A file is played from a copy that ends in this much silence, so that all of it is heard.
constexpr int TrailingSilenceMs = 250;

QUrl ResourceUrl(TBuiltInSound sound)
{
    // ":/sounds/FIN.wav" is reached as "qrc:/sounds/FIN.wav".
    return QUrl(QLatin1String("qrc") + BuiltInSoundPath(sound));
}

std::size_t IndexOf(TBuiltInSound sound)
{
    return static_cast<std::size_t>(sound);
}

} // namespace

TSoundPlayer::TSoundPlayer(QObject* parent) : QObject(parent)
{
    for (const TBuiltInSound sound : {TBuiltInSound::Final, TBuiltInSound::Beep}) {
        auto* effect = new QSoundEffect(this);
        connect(effect, &QSoundEffect::statusChanged, this,
                [this, effect] { EffectStatusChanged(effect); });
        effect->setSource(ResourceUrl(sound));
        FBuiltIn[IndexOf(sound)] = effect;
    }
}

TSoundPlayer::~TSoundPlayer()
{
    Stop();
}

const QSoundEffect& TSoundPlayer::BuiltInEffect(TBuiltInSound sound) const
{
    return *FBuiltIn[IndexOf(sound)];
}

void TSoundPlayer::Play(const TSoundCue& cue)
{
    Stop();
    switch (cue.Kind) {
    case TCueKind::BuiltIn:
        Start(FBuiltIn[IndexOf(cue.BuiltIn)], cue);
        return;
    case TCueKind::File:
        Start(FileEffect(cue.FilePath), cue);
        return;
    case TCueKind::Warning:
        break;
    }
    PlayWarning(cue);
}

void TSoundPlayer::Stop()
{
    FCurrent = nullptr;
    for (QSoundEffect* effect : FBuiltIn)
        effect->stop();
    if (FFile)
        FFile->stop();
    FWarning.Stop();
}

QSoundEffect* TSoundPlayer::FileEffect(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (FFile && canonical == FFilePath && info.lastModified() == FFileModified &&
        info.size() == FFileSize)
        return FFile;

    delete FFile;
    FFileCopy.reset();
    FFilePath.clear();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray copy = PcmWaveWithTrailingSilence(file.readAll(), TrailingSilenceMs);
    if (copy.isEmpty())
        return nullptr;
    auto temporary =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QLatin1String("/vardule-XXXXXX.wav"));
    if (!temporary->open() || temporary->write(copy) != copy.size() || !temporary->flush())
        return nullptr;

    FFileCopy = std::move(temporary);
    FFilePath = canonical;
    FFileModified = info.lastModified();
    FFileSize = info.size();
    auto* effect = new QSoundEffect(this);
    connect(effect, &QSoundEffect::statusChanged, this,
            [this, effect] { EffectStatusChanged(effect); });
    effect->setSource(QUrl::fromLocalFile(FFileCopy->fileName()));
    FFile = effect;
    return effect;
}

void TSoundPlayer::Start(QSoundEffect* effect, const TSoundCue& cue)
{
    if (!effect) {
        PlayWarning(cue);
        return;
    }
    // A clip that failed to load stays failed: play() would only reset its status.
    if (effect->status() == QSoundEffect::Error) {
        PlayWarning(cue);
        return;
    }
    FCurrent = effect;
    FCurrentCue = cue;
    // While the clip is still loading, play() is remembered and carried out once it is ready.
    effect->play();
}

void TSoundPlayer::PlayWarning(const TSoundCue& cue)
{
    FCurrent = nullptr;
    FWarning.Play();
    emit WarningPlayed(cue);
}

void TSoundPlayer::EffectStatusChanged(QSoundEffect* effect)
{
    // Only the cue that is meant to play now falls back to the warning; a clip of an earlier
    // cue that fails later is of no concern.
    if (effect->status() == QSoundEffect::Error && effect == FCurrent)
        PlayWarning(FCurrentCue);
}
