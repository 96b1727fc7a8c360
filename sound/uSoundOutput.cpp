#include "uSoundOutput.h"

#include "uCueStream.h"

#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// Sound queued at the sound server ahead of what is heard: enough to ride out a busy machine
// (100 ms left gaps in the sound on a loaded two-processor machine). A cue still starts at
// once: the server plays as soon as this much is queued, which takes a few milliseconds.
constexpr int BufferMilliseconds = 250;
// Silence after the last sample, so that the server has played all of the sound by the time
// the output runs dry.
constexpr int TrailingSilenceMs = BufferMilliseconds;
// How long an output is kept once it has run dry, so that the sound card plays out its end.
constexpr int ReleaseDelayMs = 2000;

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

void TSoundOutput::Open()
{
    if (FOpened)
        return;
    FOpened = true;
    FWarning = std::make_unique<TWarningSound>();
    for (const TBuiltInSound sound : {TBuiltInSound::Final, TBuiltInSound::Beep}) {
        QFile file(BuiltInSoundPath(sound));
        QByteArray& clip = FBuiltIn[IndexOf(sound)];
        if (file.open(QIODevice::ReadOnly))
            clip = file.readAll();
        QBuffer buffer(&clip);
        buffer.open(QIODevice::ReadOnly);
        const bool ok = ReadWaveHeader(buffer) == TWaveProblem::None;
        if (!ok)
            clip.clear();
        emit BuiltInLoaded(sound, ok);
    }
}

void TSoundOutput::Close()
{
    Stop();
    // The outputs are let go here, on the thread they work on, and not left to the destructor.
    for (QAudioSink* sink : findChildren<QAudioSink*>(Qt::FindDirectChildrenOnly)) {
        sink->stop();
        delete sink;
    }
    for (QByteArray& clip : FBuiltIn)
        clip.clear();
    FWarning.reset();
    FOpened = false;
}

void TSoundOutput::PlaySetting(qint32 type, const QString& path, TBuiltInSound builtIn)
{
    Play(ChooseSoundCue(type, path, builtIn));
}

void TSoundOutput::Play(const TSoundCue& cue)
{
    Open();
    Stop();
    TWaveProblem problem = cue.Problem;
    std::unique_ptr<TCueStream> stream = OpenStream(cue, problem);
    if (!stream) {
        PlayWarning(cue, problem);
        return;
    }
    Start(std::move(stream), cue);
}

void TSoundOutput::Stop()
{
    if (QAudioSink* sink = FSink) {
        FSink = nullptr;
        sink->stop();
        sink->deleteLater();
    }
    if (FWarning)
        FWarning->Stop();
}

std::unique_ptr<TCueStream> TSoundOutput::OpenStream(const TSoundCue& cue,
                                                     TWaveProblem& problem) const
{
    switch (cue.Kind) {
    case TCueKind::BuiltIn: {
        // The clip's bytes are shared with the buffer, not copied.
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(FBuiltIn[IndexOf(cue.BuiltIn)]);
        buffer->open(QIODevice::ReadOnly);
        return TCueStream::Open(std::move(buffer), TrailingSilenceMs, problem);
    }
    case TCueKind::File: {
        // Looked at again: the file may have changed since the cue was chosen.
        const QFileInfo info(cue.FilePath);
        if (!info.exists()) {
            problem = TWaveProblem::Missing;
            return {};
        }
        if (!info.isFile()) {
            problem = TWaveProblem::NotAFile;
            return {};
        }
        auto file = std::make_unique<QFile>(cue.FilePath);
        // Read as the sound plays, a block at a time.
        if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            problem = TWaveProblem::Unreadable;
            return {};
        }
        return TCueStream::Open(std::move(file), TrailingSilenceMs, problem);
    }
    case TCueKind::Warning:
        break;
    }
    return {};
}

void TSoundOutput::Start(std::unique_ptr<TCueStream> stream, const TSoundCue& cue)
{
    auto* sink = new QAudioSink(stream->Format(), this);
    sink->setBufferSize(stream->Format().bytesForDuration(BufferMilliseconds * 1000));
    TCueStream* source = stream.release();
    source->setParent(sink);
    sink->start(source);
    if (sink->state() == QAudio::StoppedState || sink->error() != QAudio::NoError) {
        // No sound server, or one that refuses the format.
        sink->stop();
        sink->deleteLater();
        PlayWarning(cue, TWaveProblem::None);
        return;
    }
    FSink = sink;
    connect(sink, &QAudioSink::stateChanged, this,
            [this, sink](QAudio::State state) { SinkStateChanged(sink, state); });
}

void TSoundOutput::SinkStateChanged(QAudioSink* sink, QAudio::State state)
{
    const auto* source = sink->findChild<TCueStream*>(QString(), Qt::FindDirectChildrenOnly);
    // An output also goes idle when the server ran short of sound for a moment, and then goes on.
    if (state == QAudio::IdleState && source != nullptr && source->atEnd() &&
        !sink->property("releasing").toBool()) {
        // The cue has handed over its last sample; the sound card still has to play it.
        sink->setProperty("releasing", true);
        QTimer::singleShot(ReleaseDelayMs, sink, [this, sink] { Release(sink); });
    } else if (state == QAudio::StoppedState && sink->error() != QAudio::NoError) {
        // The sound server has gone: nothing more of this cue can be heard.
        Release(sink);
    }
}

void TSoundOutput::Release(QAudioSink* sink)
{
    if (FSink == sink)
        FSink = nullptr;
    sink->disconnect(this);
    sink->stop();
    sink->deleteLater();
}

void TSoundOutput::PlayWarning(const TSoundCue& cue, TWaveProblem problem)
{
    TSoundCue failed = cue;
    failed.Kind = TCueKind::Warning;
    failed.Problem = problem;
    if (FWarning)
        FWarning->Play();
    emit WarningPlayed(failed);
}
