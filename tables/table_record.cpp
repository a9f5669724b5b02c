#include "tables/table_record.h"

#include "tables/passwd_record.h"
#include "tables/telnr_record.h"

namespace {

constexpr TABLE_RecordFunctions kTelnrFunctions{
    [](const char* key, const void* record) {
      return TELNR_Key_Equal(key, *static_cast<const TELNRREC*>(record));
    },
    [](const void* a, const void* b) {
      return TELNR_Equal(*static_cast<const TELNRREC*>(a), *static_cast<const TELNRREC*>(b));
    }};

constexpr TABLE_RecordFunctions kPasswdFunctions{
    [](const char* key, const void* record) {
      return PASSWD_Key_Equal(key, *static_cast<const PASSWDREC*>(record));
    },
    [](const void* a, const void* b) {
      return PASSWD_Equal(*static_cast<const PASSWDREC*>(a), *static_cast<const PASSWDREC*>(b));
    }};

}  // namespace

const TABLE_RecordFunctions* TABLE_Functions(int32_t table) {
  switch (table) {
    case kTelnrTable:
      return &kTelnrFunctions;
    case kPasswdTable:
      return &kPasswdFunctions;
    default:
      return nullptr;
  }
}

int TABLEHDR::KeyEqual(const char* key) const {
  const TABLE_RecordFunctions* f = TABLE_Functions(table);
  return f ? f->key_equal(key, this) : 0;
}

int TABLEHDR::Equal(const TABLEHDR& other) const {
  const TABLE_RecordFunctions* f = TABLE_Functions(table);
  return f && other.table == table ? f->equal(this, &other) : 0;
}

void TABLE_InitHeader(void* record, int32_t size, int32_t table) {
  auto* bytes = static_cast<unsigned char*>(record);
  constexpr size_t kAfterOperation = offsetof(TABLEHDR, table);
  std::memset(bytes + kAfterOperation, 0, static_cast<size_t>(size) - kAfterOperation);
  auto* header = static_cast<TABLEHDR*>(record);
  header->size = size;
  header->table = table;
}
