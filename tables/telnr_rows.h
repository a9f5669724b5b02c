#pragma once
// Many TELNR records in one buffer, as the engine reads them straight from
// the table: record after record, each exactly a TELNRREC image. Records are
// copied in and out (the buffer gives them no alignment of their own), so a
// directory read costs one buffer and no second copy of it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tables/telnr_record.h"

class TelnrRows {
 public:
  size_t size() const { return bytes_.size() / sizeof(TELNRREC); }
  TELNRREC operator[](size_t i) const {
    TELNRREC record{};
    std::memcpy(&record, bytes_.data() + i * sizeof(TELNRREC), sizeof record);
    return record;
  }
  void Put(size_t i, const TELNRREC& record) {
    std::memcpy(bytes_.data() + i * sizeof(TELNRREC), &record, sizeof record);
  }
  void Append(const TELNRREC& record) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    bytes_.insert(bytes_.end(), p, p + sizeof record);
  }
  // The buffer itself, for a reader that appends whole records to it.
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};
