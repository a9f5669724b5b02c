/*
 * Lets code that holds only a TABLEHDR compare whole records: the table number selects a pair of
 * functions, whose lambdas cast the untyped pointer back to the record type. This relies on the
 * header standing at the very start of the record. An unknown table number gives 0, the same
 * answer as unequal.
 */
#include "tables/table_record.h"

#include "tables/passwd_record.h"
#include "tables/telnr_record.h"

namespace {

struct RecordFunctions {
  int (*key_equal)(const char* key, const void* record);
  int (*equal)(const void* a, const void* b);
};

constexpr RecordFunctions kTelnrFunctions{
    [](const char* key, const void* record) {
      return TELNR_Key_Equal(key, *static_cast<const TELNRREC*>(record));
    },
    [](const void* a, const void* b) {
      return TELNR_Equal(*static_cast<const TELNRREC*>(a), *static_cast<const TELNRREC*>(b));
    }};

constexpr RecordFunctions kPasswdFunctions{
    [](const char* key, const void* record) {
      return PASSWD_Key_Equal(key, *static_cast<const PASSWDREC*>(record));
    },
    [](const void* a, const void* b) {
      return PASSWD_Equal(*static_cast<const PASSWDREC*>(a), *static_cast<const PASSWDREC*>(b));
    }};

// The equality functions of a table number; none for an unknown one.
const RecordFunctions* Functions(int32_t table) {
  switch (table) {
    case kTelnrTable:
      return &kTelnrFunctions;
    case kPasswdTable:
      return &kPasswdFunctions;
    default:
      return nullptr;
  }
}

}  // namespace

int TABLEHDR::KeyEqual(const char* key) const {
  const RecordFunctions* f = Functions(table);
  return f ? f->key_equal(key, this) : 0;
}

int TABLEHDR::Equal(const TABLEHDR& other) const {
  const RecordFunctions* f = Functions(table);
  // The table numbers must match first, because the chosen function reads both records in the same
  // layout.
  return f && other.table == table ? f->equal(this, &other) : 0;
}

void TABLE_InitHeader(void* record, int32_t size, int32_t table) {
  auto* bytes = static_cast<unsigned char*>(record);
  constexpr size_t kAfterOperation = offsetof(TABLEHDR, table);
  // For an 80-byte PASSWDREC this clears 72 bytes from offset 8. It has to precede the table
  // assignment, which it would erase, and a size below 8 would wrap to a huge count.
  std::memset(bytes + kAfterOperation, 0, static_cast<size_t>(size) - kAfterOperation);
  auto* header = static_cast<TABLEHDR*>(record);
  header->size = size;
  header->table = table;
}
