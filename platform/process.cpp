#include "platform/process.h"

#include <malloc.h>
#include <signal.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"

namespace host {

std::optional<std::string> GetEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

void InstallSignalHandler(int signal_number, SignalHandler handler) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // Without SA_RESTART, a blocking read that the handler interrupts fails with EINTR instead of
  // resuming, so the caller gets control back.
  sa.sa_flags = 0;
  sigaction(signal_number, &sa, nullptr);
}

void RegisterAtExit(AtExitHandler handler) {
  std::atexit(handler);
}

void ImmediateExit(int status) {
  // First, so that even a failing flush leaves the user a usable terminal.
  ConsoleRestoreTerminal();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

unsigned long long TotalMemoryAndSwap() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  // sysinfo counts in blocks of mem_unit bytes; a unit of 0 is taken as 1.
  unsigned long long unit = info.mem_unit ? info.mem_unit : 1;
  return (static_cast<unsigned long long>(info.totalram) + info.totalswap) * unit;
}

void ReturnFreeMemory() {
  (void)malloc_trim(0);  // 0 only says nothing could be given back
}

}  // namespace host
