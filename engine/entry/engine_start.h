#pragma once
// The parts of the engine's start that its tests reach: the result memory
// limit and the redo replay. Start-up itself is declared in engine/engine.h.

#include <cstdint>
#include <string>
#include <vector>

namespace tamrin {

// The byte limit of one SELECT result for a machine with this much physical
// memory and page file together.
int64_t ENGINE_ResultMemoryLimit(unsigned long long memory_and_swap);

// Runs a redo log of the database through the statement handlers on
// connection 0 inside one transaction, then commits, saves the database
// (which deletes the log) and disconnects. 0 as soon as a record cannot be
// run; nothing after it is run and nothing is saved.
[[nodiscard]] int ENGINE_RunRedoLog(const std::string& db_name, const std::vector<uint8_t>& bytes);

}  // namespace tamrin
