/*
 * Runs a TSoundOutput on its own thread and passes calls through that thread's event queue, so
 * they are carried out in the order made; only the destructor waits. Its signals come back queued
 * to this object's thread, where FLoaded is written.
 */
#include "uSoundPlayer.h"

#include "uSoundOutput.h"

TSoundPlayer::TSoundPlayer(QObject* parent) : QObject(parent), FOutput(new TSoundOutput)
{
    qRegisterMetaType<TSoundCue>();
    qRegisterMetaType<TBuiltInSound>();
    FThread.setObjectName(QLatin1String("Vardule sound"));
    // Works only because FOutput has no parent; hence the delete in the destructor.
    FOutput->moveToThread(&FThread);
    connect(FOutput, &TSoundOutput::WarningPlayed, this, &TSoundPlayer::WarningPlayed);
    connect(FOutput, &TSoundOutput::BuiltInLoaded, this, [this](TBuiltInSound sound, bool ok) {
        FLoaded[static_cast<std::size_t>(sound)] = ok;
    });
    FThread.start();
    QMetaObject::invokeMethod(FOutput, &TSoundOutput::Open, Qt::QueuedConnection);
}

TSoundPlayer::~TSoundPlayer()
{
    // The clips and their audio outputs are let go on their own thread, whose event loop then
    // clears up after them as it ends.
    QMetaObject::invokeMethod(FOutput, &TSoundOutput::Close, Qt::BlockingQueuedConnection);
    // Close has finished by now; FOutput may be deleted here only once wait has seen the thread
    // end.
    FThread.quit();
    FThread.wait();
    delete FOutput;
}

void TSoundPlayer::Play(qint32 type, const QString& path, TBuiltInSound builtIn)
{
    QMetaObject::invokeMethod(
        FOutput,
        [output = FOutput, type, path, builtIn] { output->PlaySetting(type, path, builtIn); },
        Qt::QueuedConnection);
}

void TSoundPlayer::Stop()
{
    QMetaObject::invokeMethod(FOutput, &TSoundOutput::Stop, Qt::QueuedConnection);
}

bool TSoundPlayer::BuiltInLoaded(TBuiltInSound sound) const
{
    return FLoaded[static_cast<std::size_t>(sound)];
}
