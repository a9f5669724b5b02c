#include "common/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/error_reporter.h"
#include "platform/process.h"

namespace {
FailureHandler g_failure_handler = nullptr;
}

size_t DB_RoundedSize(size_t n) {
  if (n >= 1024) return n;
  for (size_t step : {32u, 128u, 256u, 512u, 1024u})
    if (n <= step) return step;
  return n;
}

void DB_SetFailureHandler(FailureHandler handler) {
  g_failure_handler = handler;
}

void DB_OutOfMemory() {
  // The new-handler must not allocate again on the way out.
  std::set_new_handler(nullptr);
  DB_Error("(TAMRIN) Out of memory!\n");
  if (g_failure_handler) g_failure_handler(1);
  host::ImmediateExit(1);
}

void ClientFaultExit() {
  if (g_failure_handler) g_failure_handler(1);
  host::ImmediateExit(1);
}

void* DB_Malloc(size_t n) {
  void* p = std::malloc(DB_RoundedSize(n));
  if (!p) DB_OutOfMemory();
  return p;
}

void* DB_Realloc(void* block, size_t n) {
  void* p = std::realloc(block, DB_RoundedSize(n));
  if (!p) DB_OutOfMemory();
  return p;
}

char* DB_Strdup(const char* text) {
  size_t n = std::strlen(text) + 1;
  char* p = static_cast<char*>(DB_Malloc(n));
  std::memcpy(p, text, n);
  return p;
}

void DB_Free(void* block) {
  std::free(block);
}

void DB_InstallNewHandler() {
  std::set_new_handler([] { DB_OutOfMemory(); });
}
