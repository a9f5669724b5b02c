#pragma once
// Decoding of a select body (select list and FROM list, resolved against the
// database) and of an ORDER BY list (resolved against the result columns).

#include <cstdint>
#include <vector>

#include "engine/query/names_nodes.h"
#include "engine/store/catalog.h"
#include "wire/request_readers.h"
#include "wire/resdata.h"

namespace tamrin {

// Function codes of select items; a plain item has none.
inline constexpr int32_t kNoFunction = -1;
inline constexpr int32_t kFunctionCount = 'C';
inline constexpr int32_t kFunctionMin = 'I';
inline constexpr int32_t kFunctionMax = 'J';

struct DecodedSelect {
  bool distinct = false;
  // FROM entries, in request order.
  std::vector<int32_t> table_numbers;
  std::vector<TABLEREC*> tables;
  NAMELIST aliases;
  // Select items, in request order: function code, FROM position (-1 for *
  // and COUNT(*)) and attribute number (-1 for *, alias.* and COUNT(*)).
  std::vector<int32_t> functions;
  std::vector<int32_t> from_positions;
  std::vector<int32_t> attributes;

  [[nodiscard]] bool OnlyCount() const {
    return functions.size() == 1 && functions[0] == kFunctionCount;
  }
};

// Reads the select body at `offset`. Returns the position after the token
// that follows the FROM list, with that token in `current`, or -1 after an
// error response.
[[nodiscard]] int SELECT_Decode(RequestView req, int offset, Token& current, const DBREC& db,
                                DecodedSelect& out);

struct OrderKeys {
  std::vector<int32_t> columns;
  std::vector<int32_t> directions;  // 1 ascending, -1 descending
};

// Reads an ORDER BY list from the position after its opening token. Returns
// the position after the token that follows the closing token, with that
// token in `current`, or -1 after an error response.
[[nodiscard]] int ORDERBY_Decode(RequestView req, int offset, Token& current, const RESDATA& result,
                                 OrderKeys& out);

// Reads over an ORDER BY list without resolving its keys (a select whose
// rows are not produced, such as the subselect of EXISTS).
[[nodiscard]] int ORDERBY_Skip(RequestView req, int offset, Token& current);

}  // namespace tamrin
