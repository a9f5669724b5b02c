#pragma once
// The statement handlers of the query processor: the statements that
// evaluate a WHERE clause or build a result. Same contract as the store's
// handlers (engine/store/store_handlers.h).

#include <cstdint>

namespace tamrin {

// Updates and deletes.
[[nodiscard]] int UPDATE_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int UPDATESTD_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int DELETE_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int DELETESTD_Exec(int32_t conn_id, const uint8_t* request, int32_t length);

// Queries.
[[nodiscard]] int SELECT_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int CURSOR_Declare(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int CURSOR_Fetch(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int CURSOR_Close(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int MAX_Exec(int32_t conn_id, const uint8_t* request, int32_t length);
[[nodiscard]] int SHOW_Exec(int32_t conn_id, const uint8_t* request, int32_t length);

}  // namespace tamrin
