#pragma once
// DISTINCT and ORDER BY of a filled result. Both give exactly the output of
// their quadratic descriptions (DISTINCT keeps, of rows equal in every
// column, the one that came last; ORDER BY is an exchange sort that is not
// stable), by faster means wherever that provably holds.

#include "engine/query/select_decode.h"
#include "wire/resdata.h"

namespace tamrin {

// Deletes every row that equals a later row in every column (by the
// column's three-way comparison); the survivors keep their order.
void RESULT_Distinct(RESDATA& result);

// Sets the order array to 0, 1, 2, ... for the rows of the result.
void RESULT_IdentityOrder(RESDATA& result);

// Sorts the order array by the keys, as the exchange sort does: for each
// position i, every later row j that comes strictly before the row at i
// (key by key, descending keys reversed) is swapped into position i.
// O(n log n), equal rows included, wherever each key column's comparison
// is a consistent order of its values: always for whole numbers, dates,
// times and binary values, for texts of one length (as stored), for other
// texts unless they hold both kinds of the pairs that make the text
// comparison no order, for FLOAT values unless values equal within its
// tolerance chain up to two that are not.
// Otherwise the exchange sort itself runs.
void RESULT_Sort(RESDATA& result, const OrderKeys& keys);

// The exchange sort itself, step by step; the faster paths are measured
// against it.
void RESULT_ExchangeSort(RESDATA& result, const OrderKeys& keys);

}  // namespace tamrin
