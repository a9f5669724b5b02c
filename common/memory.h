#pragma once
// The engine-wide memory wrappers. Small requests are rounded up to a few
// size classes so that freed blocks are reused well; when memory cannot be
// had the wrapper reports "(TAMRIN) Out of memory!\n" and runs the registered
// failure handler (the engine's emergency exit), or ends the process with
// status 1 when none is registered. Allocation failures of C++ code take the
// same path through the new-handler. Blocks of 2 MiB and more live in
// mappings of their own on large pages (memory.cpp says why); every block
// goes back through DB_Free or DB_Realloc, never through free().

#include <cstddef>

// Rounds a request below 1024 bytes up to 32, 128, 256, 512 or 1024 bytes.
size_t DB_RoundedSize(size_t n);

void* DB_Malloc(size_t n);
void* DB_Realloc(void* block, size_t n);
char* DB_Strdup(const char* text);
void DB_Free(void* block);

using FailureHandler = void (*)(int status);
void DB_SetFailureHandler(FailureHandler handler);

// Reports the shortage and ends the process; never returns.
[[noreturn]] void DB_OutOfMemory();

// The one way out on an internal fault for everything outside the engine:
// the client side (transport, client library, table modules, phone book) and
// the shared layers below the engine (wire/), which cannot name its exit. The
// caller has reported the fault. Runs the registered failure handler (the
// engine's DB_EmergencyExit, which saves every database and ends with status
// 1), or ends the process at once with status 1 when none is registered.
// The engine itself ends through DB_EmergencyExit.
[[noreturn]] void ClientFaultExit();

// Routes std::bad_alloc of every C++ allocation to DB_OutOfMemory.
void DB_InstallNewHandler();
