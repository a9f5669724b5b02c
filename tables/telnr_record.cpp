/*
 * Creates TELNR records, describes their layout and compares or copies single fields. Sizes and
 * positions are taken from the struct itself, so the header and the descriptor follow its layout.
 * Comparisons work on terminated copies of the fields.
 */
#include "tables/telnr_record.h"

#include <cstdio>
#include <string>

#include "client/data_compare.h"
#include "client/text_tools.h"

void TELNR_Init(TELNRREC& record) {
  TABLE_InitHeader(&record, TELNR_Size(), kTelnrTable);
  SetField(record.TELNR_Id, "        ");
}

std::unique_ptr<TELNRREC> TELNR_New() {
  // make_unique value-initialises the record, so its text fields are empty even before TELNR_Init
  // runs.
  auto record = std::make_unique<TELNRREC>();
  TELNR_Init(*record);
  return record;
}

int TELNR_Size() {
  return static_cast<int>(sizeof(TELNRREC));
}

const char* TELNR_Descriptor() {
  // The text begins 1000,308|TELNR_Id,11,9,20|Name,11,36,29, as Name follows the 9 bytes at
  // position 20. Being static, it keeps the returned pointer valid.
  static const std::string descriptor = [] {
    char text[256];
    std::snprintf(
        text, sizeof text,
        "1000,%d|TELNR_Id,11,9,%d|Name,11,36,%d|Private,11,26,%d|Office,11,26,%d|"
        "Handy,11,26,%d|Email,11,81,%d|Comment,11,81,%d",
        TELNR_Size(), static_cast<int>(offsetof(TELNRREC, TELNR_Id)),
        static_cast<int>(offsetof(TELNRREC, Name)), static_cast<int>(offsetof(TELNRREC, Private)),
        static_cast<int>(offsetof(TELNRREC, Office)), static_cast<int>(offsetof(TELNRREC, Handy)),
        static_cast<int>(offsetof(TELNRREC, Email)), static_cast<int>(offsetof(TELNRREC, Comment)));
    return std::string(text);
  }();
  return descriptor.c_str();
}

int TELNR_Key_Equal(const char* key, const TELNRREC& record) {
  return STR_Equal(key, std::string(FieldText(record.TELNR_Id)).c_str());
}

// Identifiers play no part: two entries with different ones are equal when their names are.
int TELNR_Equal(const TELNRREC& a, const TELNRREC& b) {
  std::string name_a(FieldText(a.Name)), name_b(FieldText(b.Name));
  return DATA_Compare(name_a.c_str(), DATA_STRING, name_b.c_str(), DATA_STRING) == 0 ? 1 : 0;
}

void TELNR_Copy_Key(TELNRREC& to, const TELNRREC& from) {
  SetField(to.TELNR_Id, FieldText(from.TELNR_Id));
}
