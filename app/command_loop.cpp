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

// "q": true when the program may end. The directory is saved first when it
// changed. A save that fails on a terminal keeps the user in the program, so
// that they can make room or fix the directory and save again; the next
// "q" ends anyway. Without a user at a terminal (piped input, the end of
// input, a signal) nobody could answer, and the program ends as asked.
bool QuitMayEnd(AppState& app, bool warned) {
  if (!app.changed || warned) return true;
  Cmd_Save(app);
  if (!app.changed || !host::ConsoleInputIsTerminal() || host::ConsoleInputEnded()) return true;
  host::ConsoleWrite("the directory was not saved - type q again to quit without saving\n");
  return false;
}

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
  // Set after a failed save at "q": a "q" right after it ends without saving.
  bool warned = false;
  for (;;) {
    host::ConsoleWrite("> ");
    if (Read_Line(kCommandCharacters, line) <= 0) continue;
    STR_RemoveTrailingWhiteSpace(line);
    const Command* match = nullptr;
    for (const Command& command : kCommands) {
      if (line == command.text) {
        match = &command;
        break;
      }
    }
    if (match && !match->action) {
      if (QuitMayEnd(app, warned)) return;
      warned = true;
      continue;
    }
    warned = false;
    if (!match) {
      host::ConsoleWrite("unknown command!\n");
    } else {
      match->action(app);
    }
  }
}
