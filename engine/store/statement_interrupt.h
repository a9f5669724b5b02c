#pragma once
// A request from outside (a signal handler) to stop the statement that runs:
// the query loops that can run for a long time (the row combinations of a
// join, the per-row WHERE evaluation, the end of a sort) look at it and end
// the statement with an error response. Looking costs one load.

#include <csignal>

namespace tamrin {

extern volatile std::sig_atomic_t g_statement_interrupt;

[[nodiscard]] inline bool STMT_Interrupted() {
  return g_statement_interrupt != 0;
}

// The error text of a statement stopped this way.
inline constexpr const char* kInterruptedMessage = "(SELECT) Statement interrupted";

}  // namespace tamrin
