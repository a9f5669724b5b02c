#pragma once
// The first stage of change and delete: narrowing what the user types down
// to exactly one entry.

#include "app/app_state.h"
#include "tables/telnr_record.h"

// Asks "# Name? " until the text names one entry: exactly by its name, or
// as the only entry whose name contains it. The candidates are listed on the
// way. 1 with the entry in the record; 0 when the user typed "q".
[[nodiscard]] int Select_Entry(AppState& app, TELNRREC& record);
