#include "uWarningSound.h"

#include <QApplication>

#ifdef VAVEDAV_HAVE_CANBERRA
#include <canberra.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

TWarningSound::TWarningSound()
{
#ifdef VAVEDAV_HAVE_CANBERRA
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS)
        return;
    // Owned from here on, so a failed opening below destroys the context too.
    FContext.reset(context);
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "vavedav", CA_PROP_APPLICATION_ID,
                            "vavedav", nullptr);
    // Connecting to the sound server now keeps the first top from waiting for it.
    if (ca_context_open(context) != CA_SUCCESS)
        FContext.reset();
#endif
}

TWarningSound::~TWarningSound() = default;

void TWarningSound::TContextDeleter::operator()(ca_context* context) const
{
#ifdef VAVEDAV_HAVE_CANBERRA
    ca_context_destroy(context);
#else
    Q_UNUSED(context);
#endif
}

bool TWarningSound::Play()
{
#ifdef VAVEDAV_HAVE_CANBERRA
    if (FContext && ca_context_play(FContext.get(), 0, CA_PROP_EVENT_ID, "dialog-warning",
                                    CA_PROP_EVENT_DESCRIPTION, "Top", nullptr) == CA_SUCCESS)
        return true;
#endif
#ifdef Q_OS_WIN
    // The system's warning sound ("Exclamation" in the sound scheme), played without waiting.
    if (::MessageBeep(MB_ICONWARNING))
        return true;
#endif
    QApplication::beep();
    return false;
}
