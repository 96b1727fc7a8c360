#include "uAudioOutput.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QTimer>
#include <QVariant>
#include <algorithm>

#ifdef Q_OS_WIN
#include "uWaveOutPlayer.h"
#endif

namespace {

// How long an output is kept once it has run dry, so that the sound card plays out its end.
constexpr int ReleaseDelayMs = 2000;
#ifdef Q_OS_WIN
constexpr qint64 MaxHeldBytes = qint64(64) << 20;
#endif

} // namespace

TAudioOutput::TAudioOutput(QObject* parent) : QObject(parent) {}

TAudioOutput::~TAudioOutput()
{
    Close();
}

#ifdef Q_OS_WIN

bool TAudioOutput::Play(std::unique_ptr<QIODevice> sound, const QAudioFormat& format)
{
    if (!FWaveOut)
        FWaveOut = std::make_unique<TWaveOutPlayer>();
    // The samples are handed over whole, up to a bound on what is held in memory (more than six
    // minutes of CD sound: a final sound of a file that long ends there).
    const qint64 held = MaxHeldBytes - MaxHeldBytes % std::max(1, format.bytesPerFrame());
    return FWaveOut->Play(sound->read(held), format);
}

void TAudioOutput::Stop()
{
    if (FWaveOut)
        FWaveOut->Stop();
}

void TAudioOutput::Close()
{
    FWaveOut.reset();
}

#else

bool TAudioOutput::Play(std::unique_ptr<QIODevice> sound, const QAudioFormat& format)
{
    Stop();
    auto* sink = new QAudioSink(format, this);
    sink->setBufferSize(format.bytesForDuration(QueuedMilliseconds * 1000));
    QIODevice* source = sound.release();
    source->setParent(sink);
    sink->start(source);
    if (sink->state() == QAudio::StoppedState || sink->error() != QAudio::NoError) {
        // No sound server, or one that refuses the format.
        sink->stop();
        sink->deleteLater();
        return false;
    }
    FSink = sink;
    connect(sink, &QAudioSink::stateChanged, this,
            [this, sink, source](QAudio::State state) { SinkStateChanged(sink, source, state); });
    return true;
}

void TAudioOutput::Stop()
{
    if (QAudioSink* sink = FSink) {
        FSink = nullptr;
        // What it still holds is dropped: since Qt 6.8, stop() waits until the server has played
        // it, up to the whole queue, and the next cue would be that much late.
        sink->reset();
        sink->deleteLater();
    }
}

void TAudioOutput::Close()
{
    Stop();
    // The outputs are let go here, on the thread they work on, and not left to the destructor.
    for (QAudioSink* sink : findChildren<QAudioSink*>(Qt::FindDirectChildrenOnly)) {
        sink->reset();
        delete sink;
    }
}

void TAudioOutput::SinkStateChanged(QAudioSink* sink, const QIODevice* sound, QAudio::State state)
{
    // An output also goes idle when the server ran short of sound for a moment, and then goes on.
    if (state == QAudio::IdleState && sound->atEnd() && !sink->property("releasing").toBool()) {
        // The sound has handed over its last sample; the sound card still has to play it.
        sink->setProperty("releasing", true);
        QTimer::singleShot(ReleaseDelayMs, sink, [this, sink] { Release(sink); });
    } else if (state == QAudio::StoppedState && sink->error() != QAudio::NoError) {
        // The sound server has gone: nothing more of this sound can be heard.
        Release(sink);
    }
}

void TAudioOutput::Release(QAudioSink* sink)
{
    if (FSink == sink)
        FSink = nullptr;
    sink->disconnect(this);
    sink->reset(); // played out by now, or never to be: nothing to wait for
    sink->deleteLater();
}

#endif
