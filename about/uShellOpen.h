#pragma once

#include <QUrl>
#include <functional>

class QObject;

// How long a helper program's answer counts as the desktop's: past it, the helper has handed
// the address on and may be waiting on the program it started, whose end says nothing about
// the opening.
inline constexpr int ShellOpenAnswerMs = 10000;

// Hands an address to the desktop's handler for its scheme, as the shell's "open" action does.
// `failed` runs on this thread, while `context` lives, when the desktop reports that it could
// not open the address: at once, or a moment later where a helper program gives the answer.
//
// On X11 and Wayland, Qt starts xdg-open and reports success whether or not it finds a
// handler; there xdg-open is run here, with the address as its one argument, and its exit
// status is the answer. Elsewhere the platform's own answer is taken.
void ShellOpen(const QUrl& url, QObject* context, std::function<void()> failed);
