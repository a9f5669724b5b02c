#pragma once
// The password of a protected directory, asked when the program runs with
// options: once, on the terminal (/dev/tty) with the echo off, never on
// standard input, which may carry the data.

#include "app/app_state.h"

// True when the directory has no password or the right one was typed. False
// (reported on standard error) without a terminal, without an answer, or
// after a wrong password; a wrong one is recorded as a failed attempt and
// the data group file saved, so the next start-up shows the try.
// REQUIRES: the directory is loaded.
[[nodiscard]] bool Cli_CheckPassword(AppState& app);
