#pragma once
// One table section of the data group file: the record count ("%05d"), ",",
// the table's descriptor text and a 0 byte, then the raw record images.
// The descriptor names every attribute with its type, size and position, so
// a section written with another record layout can still be read: the
// loader maps the file's attributes to the program's record by name.
//
// Sections are written into memory or streamed into the file through a
// small buffer, and read from memory (the whole file is mapped first), so a
// count, size or position taken from a file is checked against the bytes
// really there before anything is copied or allocated.
// Messages go to the engine's error reporter.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "client/db_handle.h"
#include "platform/file_replacement.h"
#include "tables/table_requests.h"

// A section holds at most this many records: the count has five digits.
inline constexpr int kTableFileMaxRecords = 99999;

// The file being written, in memory: the sections so far.
using TABLE_OutFile = std::vector<uint8_t>;

// Where TABLE_File_Save writes a section: the file in memory, or a stream
// into the file itself. A stream that fails takes nothing more and says so
// in Failed(); the section goes on to its end all the same, so its messages
// are those of a save into memory.
class TABLE_Output {
 public:
  virtual uint64_t Size() const = 0;
  virtual void Append(std::span<const uint8_t> bytes) = 0;
  // Overwrites bytes already appended.
  virtual void Patch(uint64_t offset, std::span<const uint8_t> bytes) = 0;
  // Takes off what was appended from `start` on, where that can be done (a
  // stream cannot: its file is given up after a failed section).
  virtual void Drop(uint64_t start) = 0;
  [[nodiscard]] virtual bool Failed() const = 0;

 protected:
  ~TABLE_Output() = default;
};

// A stream into a replacement of the file (none: the bytes go nowhere, for
// a save whose file could not be made, so that its sections still say what
// they say).
class TABLE_StreamOutput final : public TABLE_Output {
 public:
  explicit TABLE_StreamOutput(host::FileReplacement* file) : file_(file) {}
  uint64_t Size() const override { return file_ ? file_->size() : 0; }
  void Append(std::span<const uint8_t> bytes) override {
    if (file_) (void)file_->Write(bytes);  // a failure stays in the file's state
  }
  void Patch(uint64_t offset, std::span<const uint8_t> bytes) override {
    if (file_) (void)file_->WriteAt(offset, bytes.data(), bytes.size());  // likewise
  }
  void Drop(uint64_t) override {}
  bool Failed() const override { return !file_ || !file_->ok(); }

 private:
  host::FileReplacement* file_;
};

// The file being read: all its bytes and the read position.
struct TABLE_InFile {
  std::span<const uint8_t> data;
  size_t position = 0;
};

// The table module's operations, on records addressed without their type.
using TABLE_InitFunc = void (*)(void* record);
using TABLE_InsertFunc = int (*)(const void* record, DBHANDLE& handle);
using TABLE_SelectFunc = int (*)(void* record, DBHANDLE& handle);
using TABLE_FetchFunc = int (*)(void* record);

// Appends the table's section: every row the select and fetch operations
// give, each as the first SIZE bytes of the record buffer (which the table's
// init operation has prepared). Inside a transaction frame; a frame that
// cannot be opened or closed ends the process. 1 when the section was
// written; a section of more than kTableFileMaxRecords rows is refused.
//
// With a bulk read (for the select operation's table), the records are
// read from the engine straight into the section where it can give them
// so; otherwise, and where it cannot, through the select and fetch
// operations. The section is the same either way.
//
// The count comes first in the section: a bulk read gives it before the
// records, otherwise it is written over the zeros once the rows are counted.
[[nodiscard]] int TABLE_File_Save(DBHANDLE& handle, TABLE_Output& out, const char* descriptor,
                                  std::span<std::byte> record, TABLE_SelectFunc select,
                                  TABLE_FetchFunc fetch, const TABLE_BulkRead* bulk = nullptr);
// The same into memory; a section that fails is taken off again.
[[nodiscard]] int TABLE_File_Save(DBHANDLE& handle, TABLE_OutFile& out, const char* descriptor,
                                  std::span<std::byte> record, TABLE_SelectFunc select,
                                  TABLE_FetchFunc fetch, const TABLE_BulkRead* bulk = nullptr);

// Reads the next section of the program's table (passing over sections of
// other tables) and inserts each record, built by name from the file's
// attributes, with the insert operation (none: only read). All inserts run
// in one transaction. 1 when the section was read and inserted.
//
// With a bulk insert (for the insert operation's table), a section whose
// records map onto the program's record without a warning is inserted many
// records to a request instead, with the same rows, order and outcome.
[[nodiscard]] int TABLE_File_Load(DBHANDLE& handle, TABLE_InFile& in, const char* descriptor,
                                  TABLE_InitFunc init, TABLE_InsertFunc insert,
                                  const TABLE_BulkInsert* bulk = nullptr);

// Passes over the next section of the program's table (and the sections of
// other tables before it). 1 when it was passed over.
[[nodiscard]] int TABLE_File_Skip(TABLE_InFile& in, const char* descriptor);
