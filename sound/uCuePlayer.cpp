#include "uCuePlayer.h"

#include "uAudioOutput.h"
#include "uWarningSound.h"
#include "uWaveSamples.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>

using namespace Qt::StringLiterals;

namespace {

// Silence after the last sample, so that the server has played all of the cue by the time the
// audio output runs dry.
constexpr int TrailingSilenceMs = TAudioOutput::QueuedMilliseconds;

std::size_t IndexOf(TBuiltInSound sound)
{
    return static_cast<std::size_t>(sound);
}

} // namespace

QString BuiltInSoundPath(TBuiltInSound sound)
{
    switch (sound) {
    case TBuiltInSound::Beep:
        return u":/sounds/BEEP.wav"_s;
    case TBuiltInSound::Warning:
        return u":/sounds/AVERT.wav"_s;
    case TBuiltInSound::Final:
        break;
    }
    return u":/sounds/FIN.wav"_s;
}

TSoundCue ChooseSoundCue(qint32 type, const QString& path, TBuiltInSound builtIn)
{
    TSoundCue cue;
    if (type == 0) {
        cue.Kind = TCueKind::BuiltIn;
        cue.BuiltIn = builtIn;
        return cue;
    }
    cue.FilePath = path;
    cue.Problem = CheckWaveFile(path);
    cue.Kind = cue.Problem == TWaveProblem::None ? TCueKind::File : TCueKind::Warning;
    return cue;
}

TCuePlayer::TCuePlayer() : FOutput(new TAudioOutput(this)) {}

TCuePlayer::~TCuePlayer()
{
    Close();
}

void TCuePlayer::Open()
{
    if (FOpened)
        return;
    FOpened = true;
    FWarning = std::make_unique<TWarningSound>();
    for (const TBuiltInSound sound : AllBuiltInSounds) {
        QFile file(BuiltInSoundPath(sound));
        QByteArray& clip = FBuiltIn[IndexOf(sound)];
        if (file.open(QIODevice::ReadOnly))
            clip = file.readAll();
        QBuffer buffer(&clip);
        buffer.open(QIODevice::ReadOnly);
        const bool ok = ReadWaveHeader(buffer) == TWaveProblem::None;
        if (!ok)
            clip.clear();
    }
    // The audio back end is made on its first use and connects to the sound server then; Qt 6.8's
    // also looks for hardware decoders, half a second here. Made now, on this thread, while the
    // teacher sets the run, so that the first cue is not late for it.
    QMediaDevices::defaultAudioOutput();
}

void TCuePlayer::Close()
{
    FOutput->Close();
    if (FWarning)
        FWarning->Stop();
    for (QByteArray& clip : FBuiltIn)
        clip.clear();
    FWarning.reset();
    FOpened = false;
}

void TCuePlayer::PlaySetting(qint32 type, const QString& path, TBuiltInSound builtIn)
{
    Play(ChooseSoundCue(type, path, builtIn));
}

void TCuePlayer::Play(const TSoundCue& cue)
{
    Open();
    Stop();
    TWaveProblem problem = cue.Problem;
    std::unique_ptr<TWaveSamples> samples = Samples(cue, problem);
    if (!samples) {
        PlayWarning(cue, problem);
        return;
    }
    const QAudioFormat format = samples->Format();
    if (!FOutput->Play(std::move(samples), format))
        PlayWarning(cue, TWaveProblem::None);
}

void TCuePlayer::Stop()
{
    FOutput->Stop();
    if (FWarning)
        FWarning->Stop();
}

std::unique_ptr<TWaveSamples> TCuePlayer::Samples(const TSoundCue& cue, TWaveProblem& problem) const
{
    switch (cue.Kind) {
    case TCueKind::BuiltIn:
        return TWaveSamples::OpenData(FBuiltIn[IndexOf(cue.BuiltIn)], TrailingSilenceMs, problem);
    case TCueKind::File:
        // Opened again: the file may have changed since the cue was chosen.
        return TWaveSamples::OpenFile(cue.FilePath, TrailingSilenceMs, problem);
    case TCueKind::Warning:
        break;
    }
    return {};
}

void TCuePlayer::PlayWarning(const TSoundCue& cue, TWaveProblem problem)
{
    TSoundCue failed = cue;
    failed.Kind = TCueKind::Warning;
    failed.Problem = problem;
    if (FWarning)
        FWarning->Play();
    emit WarningPlayed(failed);
}
