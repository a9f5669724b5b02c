/*
 * Raises and clears one process-wide flag, so several requests made before it is taken count as
 * one.
 */
#include "engine/store/statement_interrupt.h"

#include "engine/engine.h"

namespace tamrin {

volatile std::sig_atomic_t g_statement_interrupt = 0;

}  // namespace tamrin

void ENGINE_RequestInterrupt() {
  tamrin::g_statement_interrupt = 1;
}

bool ENGINE_TakeInterrupt() {
  const bool requested = tamrin::g_statement_interrupt != 0;
  tamrin::g_statement_interrupt = 0;
  return requested;
}
