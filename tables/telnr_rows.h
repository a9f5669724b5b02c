#pragma once
// Many TELNR records, in order, as the import keeps a whole directory: each
// record is stored compactly (its texts without the blanks and zeros that
// pad them), so a directory of a hundred thousand entries costs a few
// megabytes instead of 30, and a read from the table costs no buffer of all
// its records. Records are copied in and out whole, exactly as they were
// given, padding and the bytes behind each text included.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "platform/large_memory.h"
#include "tables/telnr_record.h"

class TelnrRows {
 public:
  size_t size() const { return starts_.size(); }
  // The record as it was appended or put; REQUIRES: i < size().
  TELNRREC operator[](size_t i) const;
  // The record's Name as FieldText gives it, split into the text without
  // its trailing blanks and the number of those blanks, without copying the
  // record out; valid until the rows change. REQUIRES: i < size().
  struct NameParts {
    std::string_view text;
    size_t blanks = 0;
  };
  NameParts Name(size_t i) const;
  // True when record i here and record j of `other` hold the same texts in
  // every field but TELNR_Id, and every field of record j (its TELNR_Id
  // too) ends before its buffer does, so that a text copied from it into a
  // field comes back the same. Without copying either record out; false
  // also for records kept whole (a caller then compares them itself).
  [[nodiscard]] bool SameTextsButId(size_t i, const TelnrRows& other, size_t j) const;
  // Replaces a record; REQUIRES: i < size().
  void Put(size_t i, const TELNRREC& record);
  void Append(const TELNRREC& record);

  // Takes the records of a read straight from the table (whole TELNRREC
  // images, one after the other). REQUIRES: lives no longer than the rows.
  class Appender final : public tamrin::RecordSink {
   public:
    explicit Appender(TelnrRows& rows) : rows_(rows) {}
    bool Begin(int64_t records) override;
    bool Write(std::span<const uint8_t> records) override;

   private:
    TelnrRows& rows_;
  };
  Appender Sink() { return Appender(*this); }

 private:
  // Appends the encoding of one 308-byte image; its start.
  uint32_t Encode(const uint8_t* image);

  // The encoded records, one after the other.
  std::vector<uint8_t, host::LargeArrayAllocator<uint8_t>> data_;
  std::vector<uint32_t> starts_;  // where each record's encoding begins
  // The bytes outside the texts (header and padding) most records share:
  // those of the first record; a record with others is kept whole.
  bool have_frame_ = false;
  uint8_t frame_[sizeof(TELNRREC)] = {};
};
