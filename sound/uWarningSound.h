#pragma once

#include <memory>

// The desktop's warning sound, played in place of a cue that cannot be played: the sound
// theme's "dialog-warning" event through libcanberra where the program was built with it and
// the sound server answers, the system's warning sound on Windows, the window system's bell
// otherwise. Usable from any thread. vavedav has a twin of its own (vavedav/uWarningSound.h).
class TWarningSound
{
public:
    // Connects to the desktop's event sounds at once, so that the first warning plays quickly.
    TWarningSound();
    ~TWarningSound();
    TWarningSound(const TWarningSound&) = delete;
    TWarningSound& operator=(const TWarningSound&) = delete;

    // Starts the warning sound and returns at once; a warning still playing starts over.
    void Play();
    // Cuts off a warning sound that is still playing.
    void Stop();

private:
    struct TContext;
    std::unique_ptr<TContext> FContext;
};
