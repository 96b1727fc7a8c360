#include "uSoundThread.h"

#include "uVarduleError.h"

#include <QCoreApplication>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TSoundThread> GSoundThread;

// Runs from the application object's destructor, while the audio back end is still there.
void ReleaseSoundThread()
{
    GSoundThread.reset();
}

} // namespace

TSoundThread::TSoundThread(QObject* parent) : QObject(parent), FPlayer(new TCuePlayer)
{
    qRegisterMetaType<TSoundCue>();
    qRegisterMetaType<TBuiltInSound>();
    FThread.setObjectName(QLatin1String("Vardule sound"));
    FPlayer->moveToThread(&FThread);
    connect(FPlayer, &TCuePlayer::WarningPlayed, this, &TSoundThread::WarningPlayed);
    FThread.start();
    QMetaObject::invokeMethod(FPlayer, &TCuePlayer::Open, Qt::QueuedConnection);
}

TSoundThread::~TSoundThread()
{
    // The clips and their audio outputs are let go on their own thread, whose event loop then
    // clears up after them as it ends.
    QMetaObject::invokeMethod(FPlayer, &TCuePlayer::Close, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
    delete FPlayer;
}

void TSoundThread::Play(qint32 type, const QString& path, TBuiltInSound builtIn)
{
    // The file is looked at and played on the sound thread.
    QMetaObject::invokeMethod(
        FPlayer,
        [player = FPlayer, type, path, builtIn] { player->PlaySetting(type, path, builtIn); },
        Qt::QueuedConnection);
}

void TSoundThread::Stop()
{
    QMetaObject::invokeMethod(FPlayer, &TCuePlayer::Stop, Qt::QueuedConnection);
}

void TSoundThread::WaitUntilOpen()
{
    // The opening was the thread's first call: the next one returns after it.
    QMetaObject::invokeMethod(FPlayer, &TCuePlayer::Open, Qt::BlockingQueuedConnection);
}

TSoundThread& SoundThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        throw EVarduleError(u"uSoundThread.SoundThread: les sons ne se jouent que sur le fil de "
                            u"l'interface, une fois l'application créée"_s);
    if (!GSoundThread) {
        GSoundThread = std::make_unique<TSoundThread>();
        qAddPostRoutine(&ReleaseSoundThread);
    }
    return *GSoundThread;
}

void PreloadSoundCues()
{
    SoundThread();
}

void PlayFinalSound(qint32 type, const QString& path)
{
    SoundThread().Play(type, path, TBuiltInSound::Final);
}

void PlayBeepSound(qint32 type, const QString& path)
{
    SoundThread().Play(type, path, TBuiltInSound::Beep);
}

void PlayWarningSound(qint32 type, const QString& path)
{
    SoundThread().Play(type, path, TBuiltInSound::Warning);
}
