#include "platform/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/console.h"

namespace host {

namespace {

// Plain statics: the handler reads and writes them.
volatile std::sig_atomic_t g_quit_signal = 0;
std::atomic<Interrupter> g_interrupter{nullptr};
static_assert(std::atomic<Interrupter>::is_always_lock_free, "read inside a signal handler");
int g_wake_read = -1;
int g_wake_write = -1;

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnQuitSignal(int signal_number) {
  Interrupter interrupter = g_interrupter.load();
  if (signal_number == SIGINT && interrupter) {
    interrupter();
    return;
  }
  if (g_quit_signal != 0) {
    ConsoleRestoreTerminal();
    _exit(1);
  }
  g_quit_signal = signal_number;
  if (interrupter) interrupter();
  if (g_wake_write >= 0) {
    const char byte = 1;
    // A full pipe is already readable; nothing is lost when the write fails.
    (void)!write(g_wake_write, &byte, 1);
  }
}

}  // namespace

void InstallQuitSignalHandlers() {
  if (g_wake_read < 0) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      g_wake_read = fds[0];
      g_wake_write = fds[1];
    }
  }
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  // One handler at a time: the second signal finds the first one recorded.
  for (int s : kQuitSignals) sigaddset(&sa.sa_mask, s);
  // No SA_RESTART: a read that waits returns, and the reader looks at the request.
  sa.sa_flags = 0;
  for (int s : kQuitSignals) sigaction(s, &sa, nullptr);
}

int QuitRequestedBy() {
  return g_quit_signal;
}

int QuitWakeDescriptor() {
  return g_wake_read;
}

void SetInterrupter(Interrupter interrupter) {
  g_interrupter.store(interrupter);
}

void IgnoreFileSizeSignal() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGXFSZ, &sa, nullptr);
}

}  // namespace host
