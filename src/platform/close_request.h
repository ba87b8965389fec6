// Close requests from outside the program: SIGINT and SIGTERM set a flag that
// the keyboards turn into KeyCloseRequest on their next read, so that the
// questions about unsaved data are still asked.
#pragma once

namespace tamrix {

// Routes SIGINT and SIGTERM to the close-request flag.
void InstallCloseSignalHandlers();

// True when a signal asked for a close that no read has taken yet.
bool CloseSignalPending();

// Takes a pending signal close request: true once per request.
bool TakeCloseSignal();

}  // namespace tamrix
