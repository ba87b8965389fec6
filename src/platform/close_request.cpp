#include "platform/close_request.h"

#include <signal.h>

#include <csignal>

namespace tamrix {
namespace {

// The one piece of process-wide state: a signal handler can reach nothing
// else. Only ever set by the handler and cleared by TakeCloseSignal.
volatile std::sig_atomic_t closeSignal = 0;

extern "C" void OnCloseSignal(int) { closeSignal = 1; }

}  // namespace

void InstallCloseSignalHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a call that waits returns (EINTR), so that every wait of
  // the program can see the request instead of going on waiting.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool CloseSignalPending() { return closeSignal != 0; }

bool TakeCloseSignal() {
  if (closeSignal == 0) return false;
  closeSignal = 0;
  return true;
}

}  // namespace tamrix
