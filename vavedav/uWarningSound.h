#pragma once

#include <memory>

struct ca_context;

// The desktop's warning sound ("dialog-warning" of the sound theme; on Windows, the system's
// warning sound), played without waiting; the system beep where no event sound can be played.
// The twin of Vardule's sound/uWarningSound.h, as vavedav shares no code with Vardule.
class TWarningSound
{
public:
    TWarningSound();
    ~TWarningSound();
    TWarningSound(const TWarningSound&) = delete;
    TWarningSound& operator=(const TWarningSound&) = delete;

    // Starts the sound and returns at once; true when the theme's sound was started, false when
    // the system beep stood in for it.
    bool Play();

private:
    struct TContextDeleter
    {
        void operator()(ca_context* context) const;
    };
    std::unique_ptr<ca_context, TContextDeleter> FContext;
};
