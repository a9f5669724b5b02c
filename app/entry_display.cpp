/*
 * Prints directory entries, either as a name with labelled lines below it or as a bracketed name
 * followed by a tab, so that several short entries can share a line and the caller ends it.
 */
#include "app/entry_display.h"

#include "client/value_strings.h"
#include "platform/console.h"

namespace {

// The labels are padded so that the values line up.
void ShowField(const char* label, const std::string& value) {
  // A field holding only blanks is empty after Shown, so its line is left out.
  if (!value.empty()) host::ConsolePrintf("  %s %s\n", label, value.c_str());
}

}  // namespace

void Show_Entry(const TELNRREC& record) {
  host::ConsolePrintf("%s:\n", Shown(record.Name).c_str());
  ShowField("Private:", Shown(record.Private));
  ShowField("Office: ", Shown(record.Office));
  ShowField("Handy:  ", Shown(record.Handy));
  ShowField("Email:  ", Shown(record.Email));
  ShowField("Comment:", Shown(record.Comment));
  Free_ValueStrings();
}

void Show_Entry_Short(const TELNRREC& record) {
  host::ConsolePrintf("[%s]\t", Shown(record.Name).c_str());
  Free_ValueStrings();
}
