#pragma once
// The engine's one door: a client request in, exactly one response out
// (in the engine's response buffer, see sqlfront/wire/response_writer.h).

#include <cstdint>

void process_request(int32_t conn_id, const uint8_t* request, int32_t length);
// Dispatches on the command byte; the handler's result (1 success, 0 failure).
int32_t process_sql(int32_t conn_id, const uint8_t* request, int32_t length);
