// The ending signals as a request the program acts on, each case in a
// child process of its own (death tests), since handlers stay installed.
#include "platform/quit_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "platform/console.h"
#include "platform/console_hooks.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void CountInterrupt() {
  g_interrupted = g_interrupted + 1;
}

// Typed input that never ends: only the request can end the reading.
void EndlessInput() {
  host::ConsoleSetInputSource([] { return 'x'; });
}

TEST(QuitSignalsDeathTest, TheFirstSignalIsRecordedAndEndsTheInputTheSecondEndsAtOnce) {
  for (int first : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(first));
    EXPECT_EXIT(
        {
          host::InstallQuitSignalHandlers();
          EndlessInput();
          if (host::ConsoleGetChar() != 'x') _exit(3);
          raise(first);
          if (host::QuitRequestedBy() != first) _exit(4);
          // Every later read reports the end, also input typed ahead.
          if (host::ConsoleGetChar() != host::kEndOfInput || !host::ConsoleInputEnded()) _exit(5);
          raise(SIGTERM);
          _exit(6);
        },
        ::testing::ExitedWithCode(1), "");
  }
}

TEST(QuitSignalsDeathTest, WithAnInterrupterSigintStopsOnlyTheStatement) {
  EXPECT_EXIT(
      {
        host::InstallQuitSignalHandlers();
        host::SetInterrupter(CountInterrupt);
        raise(SIGINT);
        raise(SIGINT);
        if (g_interrupted != 2 || host::QuitRequestedBy() != 0) _exit(3);
        // The other ending signals still end, and stop the statement too.
        raise(SIGHUP);
        if (g_interrupted != 3 || host::QuitRequestedBy() != SIGHUP) _exit(4);
        host::SetInterrupter(nullptr);
        raise(SIGINT);
        _exit(5);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
