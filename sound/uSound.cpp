#include "uSound.h"

#include "uSoundPlayer.h"
#include "uVarduleError.h"

#include <QCoreApplication>
#include <QThread>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TSoundPlayer> GPlayer;

// Runs from the application object's destructor, while the audio back end is still there.
void ReleaseSoundPlayer()
{
    GPlayer.reset();
}

} // namespace

TSoundPlayer& SoundPlayer()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        throw EVarduleError(u"uSound.SoundPlayer: les sons ne se jouent que sur le fil de "
                            u"l'interface, une fois l'application créée"_s);
    if (!GPlayer) {
        GPlayer = std::make_unique<TSoundPlayer>();
        qAddPostRoutine(&ReleaseSoundPlayer);
    }
    return *GPlayer;
}

void PreloadSoundCues()
{
    SoundPlayer();
}

// The file is looked at and played on the sound thread.
void PlayFinalSound(qint32 type, const QString& path)
{
    SoundPlayer().Play(type, path, TBuiltInSound::Final);
}

void PlayBeepSound(qint32 type, const QString& path)
{
    SoundPlayer().Play(type, path, TBuiltInSound::Beep);
}
