#pragma once

// Vardule is a window program on Windows, which the system starts without a console. Started
// from a terminal (cmd, PowerShell) to send a command to the running Vardule, it writes its
// answer there: the standard output and error go to the terminal's console unless they were
// redirected (to a file or a pipe), which they keep.
void AttachParentConsole();
