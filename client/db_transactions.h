#pragma once
// Nested transactions over one process-wide BEGIN depth: only the outermost
// dbbegin sends BEGIN and only the dbend that brings the depth back to 0
// sends END, so operations that open a transaction can call each other.

#include "client/db_handle.h"

// 1 on success. A failed BEGIN leaves the depth increased.
[[nodiscard]] int dbbegin(DBCONNSLOT& slot);
[[nodiscard]] int dbend(DBCONNSLOT& slot);
// Act only at depth 1 (and bring it to 0); deeper they succeed silently,
// at depth 0 or below they fail.
[[nodiscard]] int dbcommit(DBCONNSLOT& slot);
[[nodiscard]] int dbrollback(DBCONNSLOT& slot);
