/*
 * Prepares PASSWD rows, describes their layout as text and compares them. PASSWD_Init stores the
 * table number through which the header's KeyEqual and Equal reach the comparisons here, so it
 * must run before either is called.
 */
#include "tables/passwd_record.h"

#include <cstdio>
#include <string>

#include "client/data_compare.h"
#include "client/text_tools.h"
#include "client/value_strings.h"

void PASSWD_Init(PASSWDREC& record) {
  // Comes first because it zeroes everything behind the operation code, including fields set
  // earlier; Password stays empty from this alone.
  TABLE_InitHeader(&record, PASSWD_Size(), kPasswdTable);
  SetField(record.PASSWD_Id, "        ");
  record.Subnummer = kNullShort;
  record.At = kNullDati;
}

std::unique_ptr<PASSWDREC> PASSWD_New() {
  // make_unique zeroes the record, so the operation code, which PASSWD_Init leaves alone, starts
  // at 0.
  auto record = std::make_unique<PASSWDREC>();
  PASSWD_Init(*record);
  return record;
}

int PASSWD_Size() {
  return static_cast<int>(sizeof(PASSWDREC));
}

const char* PASSWD_Descriptor() {
  static const std::string descriptor = [] {
    char text[128];
    // Subnummer yields "Subnummer,2,2,66": 20 + 9 + 36 = 65, padded to an even offset.
    std::snprintf(text, sizeof text,
                  "2000,%d|PASSWD_Id,11,9,%d|Password,11,36,%d|Subnummer,2,2,%d|At,14,12,%d",
                  PASSWD_Size(), static_cast<int>(offsetof(PASSWDREC, PASSWD_Id)),
                  static_cast<int>(offsetof(PASSWDREC, Password)),
                  static_cast<int>(offsetof(PASSWDREC, Subnummer)),
                  static_cast<int>(offsetof(PASSWDREC, At)));
    return std::string(text);
  }();
  return descriptor.c_str();
}

int PASSWD_Key_Equal(const char* key, const PASSWDREC& record) {
  return STR_Equal(key, std::string(FieldText(record.PASSWD_Id)).c_str());
}

int PASSWD_Equal(const PASSWDREC& a, const PASSWDREC& b) {
  return DATA_Compare(&a.Subnummer, DATA_SHORT, &b.Subnummer, DATA_SHORT) == 0 ? 1 : 0;
}

void PASSWD_Copy_Key(PASSWDREC& to, const PASSWDREC& from) {
  SetField(to.PASSWD_Id, FieldText(from.PASSWD_Id));
}
