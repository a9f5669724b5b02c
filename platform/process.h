#pragma once
// Process services: environment, signals, exit paths.

#include <optional>
#include <string>

namespace host {

// The value of an environment variable, read anew on every call.
std::optional<std::string> GetEnv(const char* name);

using SignalHandler = void (*)(int signal_number);
// Installs a handler (sigaction); the handler stays installed after it ran.
void InstallSignalHandler(int signal_number, SignalHandler handler);

using AtExitHandler = void (*)();
void RegisterAtExit(AtExitHandler handler);

// Flushes standard output and error, restores the terminal and ends the
// process at once, without running at-exit handlers.
[[noreturn]] void ImmediateExit(int status);

// Total physical memory plus total swap in bytes (0 when unknown).
unsigned long long TotalMemoryAndSwap();

// Gives the memory the allocator holds free back to the system, so that a
// statement that needed much of it does not leave the process that large.
void ReturnFreeMemory();

}  // namespace host
