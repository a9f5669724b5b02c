#pragma once
// The client transport: connections, statement execution and result objects.

#include "sqlfront/transport/connection.h"
#include "sqlfront/transport/result.h"
