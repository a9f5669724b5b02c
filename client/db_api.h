#pragma once
// The client statement API in one include: handles, transactions, statement
// execution, cursors, single values, free SQL, schema probes and messages.

#include "client/db_cursors.h"
#include "client/db_exec.h"
#include "client/db_exec_sql.h"
#include "client/db_fill.h"
#include "client/db_handle.h"
#include "client/db_messages.h"
#include "client/db_result.h"
#include "client/db_schema.h"
#include "client/db_transactions.h"
