#include "tables/full_read.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "client/db_slot.h"
#include "wire/request_buffer.h"

namespace {

// No select of the modules comes near this many rows.
constexpr int32_t kNoLimit = std::numeric_limits<int32_t>::max();

// The connection's current result row limit; none when it cannot be read.
std::optional<int32_t> ReadRowLimit(DBCONNSLOT& slot) {
  DBresultHandle res = DB_SlotExec(slot, "MAX");
  if (!res || res->status != DBresult::kTuples || DBresult_ntuples(*res) != 1) return std::nullopt;
  const char* text = DBresult_getvalue(*res, 0, 0);
  int32_t value = 0;
  auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
  if (error != std::errc()) return std::nullopt;
  return value;
}

// Sets the limit with a MAX request built directly; 1 when the engine took it.
int SetRowLimit(DBCONNSLOT& slot, int32_t limit) {
  DBquery_reset();
  DBquery_addcmd(CMD_MAX);
  DBquery_addtokint(DBTK_INTEGERVAL, limit);
  DBresultHandle res = DB_SlotBinExec(slot);
  return res && res->status == DBresult::kDone ? 1 : 0;
}

}  // namespace

FullRead::FullRead(DBCONNSLOT& slot) : slot_(slot) {
  std::optional<int32_t> limit = ReadRowLimit(slot_);
  if (!limit || *limit == kNoLimit) return;
  if (SetRowLimit(slot_, kNoLimit)) saved_ = limit;
}

FullRead::~FullRead() {
  if (saved_) SetRowLimit(slot_, *saved_);
}
