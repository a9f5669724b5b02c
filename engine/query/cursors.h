#pragma once
// Cursors keep a query's whole result inside the engine so that the client
// takes it row by row; they exist only inside a transaction.

#include "engine/store/engine_state.h"

namespace tamrin {

// Frees every cursor slot of the connection (END and ABORT): every name
// emptied, open cursor count 0. The slots keep their result memory.
void CURSOR_CloseAll(CONNREC& conn);

}  // namespace tamrin
