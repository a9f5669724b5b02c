/*
 * Reads one line at a time, looks it up in a constant table of command texts and runs the action
 * found there. Each action receives the shared AppState and comes back to the prompt when it
 * returns. "q" is the one entry without an action; it ends Command_Loop, and main then saves if
 * app.changed is set.
 */
#include "app/command_loop.h"

#include <string>
#include <string_view>

#include "app/commands.h"
#include "app/console_input.h"
#include "client/text_tools.h"
#include "platform/console.h"

namespace {

struct Command {
  std::string_view text;
  void (*action)(AppState&);  // none for "q", which leaves the loop
};

// Compared in this order; the first exact match runs.
constexpr Command kCommands[] = {
    {"q", nullptr},         {"h", Cmd_Help},          {"t", Cmd_Status}, {"a", Cmd_Add},
    {"c", Cmd_Change},      {"d", Cmd_Delete},        {"f", Cmd_Find},   {"l", Cmd_List},
    {"s", Cmd_Save},        {"g", Cmd_Generic},       {"i", Cmd_Import}, {"e", Cmd_Export},
    {"n", Cmd_NewPassword}, {"r", Cmd_ClearPassword},
};

}  // namespace

void Cmd_Help(AppState&) {
  host::ConsoleWrite(
      "(a)dd,(c)hange,(d)elete,(i)mport,(e)xport\n"
      "(f)ind,(l)ist,(g)eneric search\n"
      "(s)ave,s(t)atus,(n)ew password,clea(r) password,(h)elp,(q)uit\n"
      "\n");
}

void Command_Loop(AppState& app) {
  std::string line;
  for (;;) {
    host::ConsoleWrite("> ");
    // 0 is an empty line, -1 a refused character already reported; both just prompt again.
    if (Read_Line(kCommandCharacters, line) <= 0) continue;
    // The command set allows blanks, so "a " gets this far and matches "a" only once trimmed.
    STR_RemoveTrailingWhiteSpace(line);
    const Command* match = nullptr;
    for (const Command& command : kCommands) {
      if (line == command.text) {
        match = &command;
        break;
      }
    }
    if (!match) {
      host::ConsoleWrite("unknown command!\n");
    } else if (!match->action) {
      return;
    } else {
      match->action(app);
    }
  }
}
