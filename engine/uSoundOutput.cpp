#include "uSoundOutput.h"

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

TSoundOutput::TSoundOutput() = default;

TSoundOutput::~TSoundOutput()
{
    Close();
}

QSoundEffect* TSoundOutput::NewEffect(const QUrl& source)
{
    auto* effect = new QSoundEffect(this);
    connect(effect, &QSoundEffect::statusChanged, this,
            [this, effect] { EffectStatusChanged(effect); });
    effect->setSource(source);
    return effect;
}

void TSoundOutput::Open()
{
    if (!FWarning)
        FWarning = std::make_unique<TWarningSound>();
    for (const TBuiltInSound sound : {TBuiltInSound::Final, TBuiltInSound::Beep}) {
        if (!FBuiltIn[IndexOf(sound)])
            FBuiltIn[IndexOf(sound)] = NewEffect(ResourceUrl(sound));
    }
}

void TSoundOutput::Close()
{
    Stop();
    for (QPointer<QSoundEffect>& effect : FBuiltIn)
        delete effect;
    delete FFile;
    FFileCopy.reset();
    FFilePath.clear();
    FWarning.reset();
}

void TSoundOutput::PlaySetting(qint32 type, const QString& path, TBuiltInSound builtIn)
{
    Play(ChooseSoundCue(type, path, builtIn));
}

void TSoundOutput::Play(const TSoundCue& cue)
{
    Open();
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

void TSoundOutput::Stop()
{
    FCurrent = nullptr;
    for (QSoundEffect* effect : FBuiltIn) {
        if (effect)
            effect->stop();
    }
    if (FFile)
        FFile->stop();
    if (FWarning)
        FWarning->Stop();
}

QSoundEffect* TSoundOutput::FileEffect(const QString& path)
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
    FFile = NewEffect(QUrl::fromLocalFile(FFileCopy->fileName()));
    return FFile;
}

void TSoundOutput::Start(QSoundEffect* effect, const TSoundCue& cue)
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

void TSoundOutput::PlayWarning(const TSoundCue& cue)
{
    FCurrent = nullptr;
    if (FWarning)
        FWarning->Play();
    emit WarningPlayed(cue);
}

void TSoundOutput::EffectStatusChanged(QSoundEffect* effect)
{
    for (const TBuiltInSound sound : {TBuiltInSound::Final, TBuiltInSound::Beep}) {
        if (effect == FBuiltIn[IndexOf(sound)] &&
            (effect->status() == QSoundEffect::Ready || effect->status() == QSoundEffect::Error))
            emit BuiltInLoaded(sound, effect->status() == QSoundEffect::Ready);
    }
    // Only the cue that is meant to play now falls back to the warning; a clip of an earlier
    // cue that fails later is of no concern.
    if (effect->status() == QSoundEffect::Error && effect == FCurrent)
        PlayWarning(FCurrentCue);
}
