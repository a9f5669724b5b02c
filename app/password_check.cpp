#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>

#include "app/commands.h"
#include "app/console_input.h"
#include "app/password_hash.h"
#include "app/passwords.h"
#include "client/current_time.h"
#include "client/date_time.h"
#include "client/record_list.h"
#include "client/value_strings.h"
#include "common/memory.h"
#include "platform/console.h"
#include "tables/passwd_module.h"

namespace {

// A recorded time that is no valid timestamp comes from a damaged file: it
// is shown as this instead of being formatted.
constexpr const char* kInvalidTime = "(invalid time)";

void ListTries(const ARRAY& tries) {
  host::ConsolePrintf("%d wrong passwords tried:\n", tries.count);
  for (int i = 0; i < tries.count; ++i) {
    const auto& attempt = *static_cast<const PASSWDREC*>(ARRAY_GetPtr(tries, i));
    host::ConsolePrintf("  at %s\n",
                        DATI_IsValid(attempt.At) ? Make_DatiString(attempt.At) : kInvalidTime);
  }
  Free_ValueStrings();
}

// The numbers of PASSWD's rows, so that each wrong try gets one that no row
// has: one above the highest stored (at least 2). Tries left by earlier
// start-ups that were given up keep their numbers, and a new try never
// collides with them.
class AttemptNumbers {
 public:
  void Taken(int16_t number) { taken_.insert(number); }

  // A number for the next try, marked as taken.
  int16_t Next() {
    int number = std::max<int>(taken_.empty() ? 0 : *taken_.rbegin(), kPasswordRow) + 1;
    // Past the largest SMALLINT (a hand-made file): the lowest free number.
    if (number > std::numeric_limits<int16_t>::max()) {
      number = kPasswordRow + 1;
      while (taken_.count(static_cast<int16_t>(number))) ++number;
    }
    const auto next = static_cast<int16_t>(number);
    taken_.insert(next);
    return next;
  }

 private:
  std::set<int16_t> taken_;
};

}  // namespace

void Check_Password(AppState& app) {
  DBHANDLE& handle = *app.directory;
  std::string stored_hash;
  ARRAY tries;
  ARRAY_Init(tries);
  tries.table = kPasswdTable;
  PASSWDREC row{};
  PASSWD_Init(row);
  bool has_password = false;
  AttemptNumbers numbers;
  if (PASSWD_Select_All(row, handle)) {
    while (PASSWD_Fetch_All(row)) {
      numbers.Taken(row.Subnummer);
      if (row.Subnummer == kPasswordRow) {
        has_password = true;
        stored_hash = std::string(FieldText(row.Password));
      } else {
        ARRAY_Add(tries, &row);
      }
    }
  }
  if (!has_password) {
    ARRAY_Free(tries);
    return;
  }

  if (tries.count > 0) ListTries(tries);
  int wrong_tries = 0;
  std::string typed;
  for (;;) {
    if (!Input_Password("# Password: ", typed, kPasswordSize, 4)) {
      // Giving up the prompt ends the program after the save, through the
      // same exit as a fault (status 1, as every end of the engine).
      Cmd_Save(app);
      ClientFaultExit();
    }
    const bool right = Password_Verify(typed, stored_hash);
    Password_Wipe(typed);
    if (right) break;
    host::ConsoleWrite("invalid password!\n");
    PASSWDREC attempt{};
    PASSWD_Init(attempt);
    attempt.Subnummer = numbers.Next();
    ++wrong_tries;
    DATI_Now(attempt.At);
    // A try that cannot be stored all the same is reported by the insert;
    // the check goes on.
    (void)PASSWD_Insert(attempt, handle);
    app.changed = 1;
  }

  if (tries.count > 0) ListTries(tries);
  // A successful start-up leaves no failed attempts behind, neither those of
  // earlier start-ups nor the ones just typed.
  if (tries.count > 0 || wrong_tries > 0) {
    int deleted = 0;
    // A failure has been reported; the start-up goes on with the directory.
    (void)PASSWD_Delete_Attempts(handle, deleted);
    app.changed = 1;
  }
  ARRAY_Free(tries);
  host::ConsoleWrite("password ok\n");
}
