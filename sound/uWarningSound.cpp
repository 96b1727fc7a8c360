#include "uWarningSound.h"

#include <QApplication>

#ifdef VARDULE_HAVE_CANBERRA
#include <canberra.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
#ifdef VARDULE_HAVE_CANBERRA
// The id of our warning among the context's sounds, used to cancel it.
constexpr uint32_t WarningSoundId = 1;
#endif
} // namespace

struct TWarningSound::TContext
{
#ifdef VARDULE_HAVE_CANBERRA
    ca_context* Context = nullptr;

    TContext()
    {
        if (ca_context_create(&Context) != CA_SUCCESS) {
            Context = nullptr;
            return;
        }
        const QByteArray name = QCoreApplication::applicationName().toUtf8();
        if (!name.isEmpty())
            ca_context_change_props(Context, CA_PROP_APPLICATION_NAME, name.constData(), nullptr);
        // Failing to reach the sound server now is no reason to give up: ca_context_play
        // tries again, and the bell is there when that fails too.
        ca_context_open(Context);
    }
    ~TContext()
    {
        if (Context)
            ca_context_destroy(Context);
    }
    TContext(const TContext&) = delete;
    TContext& operator=(const TContext&) = delete;
#endif
};

TWarningSound::TWarningSound() : FContext(std::make_unique<TContext>()) {}

TWarningSound::~TWarningSound() = default;

void TWarningSound::Play()
{
#ifdef VARDULE_HAVE_CANBERRA
    if (ca_context* c = FContext->Context) {
        ca_context_cancel(c, WarningSoundId);
        if (ca_context_play(c, WarningSoundId, CA_PROP_EVENT_ID, "dialog-warning",
                            CA_PROP_EVENT_DESCRIPTION, "Son impossible à jouer",
                            nullptr) == CA_SUCCESS)
            return;
    }
#endif
#ifdef Q_OS_WIN
    // The desktop's own warning sound ("Exclamation" in the sound scheme), played by the system
    // without waiting, from any thread.
    if (::MessageBeep(MB_ICONWARNING))
        return;
#endif
    // The window system's bell belongs to the user-interface thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QApplication::beep(); });
}

void TWarningSound::Stop()
{
#ifdef VARDULE_HAVE_CANBERRA
    if (ca_context* c = FContext->Context)
        ca_context_cancel(c, WarningSoundId);
#endif
}
