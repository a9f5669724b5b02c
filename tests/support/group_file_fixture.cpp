/*
 * Adds two drive directories to the directory fixture and moves whole rows in and out of both
 * tables. PutEntry and PutPasswd load rows through the table modules, and StoredEntries and
 * StoredPasswd read them back in a fixed order, so that a test can compare lists directly.
 * AsStored turns the texts a test put in into the blank-padded ones it gets back.
 */
#include "tests/support/group_file_fixture.h"

#include <sys/stat.h>

#include <algorithm>

#include "client/db_messages.h"
#include "tables/passwd_module.h"
#include "tables/telnr_module.h"

namespace test_support {

bool operator==(const EntryTexts& a, const EntryTexts& b) {
  return a.id == b.id && a.name == b.name && a.priv == b.priv && a.office == b.office &&
         a.handy == b.handy && a.email == b.email && a.comment == b.comment;
}

// GoogleTest finds PrintTo by its argument's type and uses it to show an entry in a failed
// comparison. The quotes make trailing blanks visible.
void PrintTo(const EntryTexts& e, std::ostream* out) {
  *out << "{'" << e.id << "' '" << e.name << "' '" << e.priv << "' '" << e.office << "' '"
       << e.handy << "' '" << e.email << "' '" << e.comment << "'}";
}

EntryTexts AsStored(const EntryTexts& e) {
  // An empty text is stored as it is, without blanks.
  auto pad = [](const std::string& text, size_t width) {
    return text.empty() ? text : Padded(text, width);
  };
  // The widths are one less than the sizes in kTelnrDescriptorText, which have room for the NUL:
  // Name has 36 there and 35 here, so "Ann" gets 32 blanks.
  return {pad(e.id, 8),     pad(e.name, 35),  pad(e.priv, 25),   pad(e.office, 25),
          pad(e.handy, 25), pad(e.email, 80), pad(e.comment, 80)};
}

// The time is compared member by member. kNoTime fills eight members and seven are compared here,
// so a difference in the remaining one does not count.
bool PasswdRow::operator==(const PasswdRow& o) const {
  return id == o.id && password == o.password && subnummer == o.subnummer && at.year == o.at.year &&
         at.month == o.at.month && at.day == o.at.day && at.hour == o.at.hour &&
         at.minute == o.at.minute && at.second == o.at.second &&
         at.microseconds == o.at.microseconds;
}

void PrintTo(const PasswdRow& r, std::ostream* out) {
  *out << "{'" << r.id << "' '" << r.password << "' " << r.subnummer << " " << r.at.year << "-"
       << int(r.at.month) << "-" << int(r.at.day) << "-" << int(r.at.hour) << "."
       << int(r.at.minute) << "." << int(r.at.second) << "." << r.at.microseconds << "}";
}

void GroupFileFixture::SetUp() {
  // The base comes first: the engine is started and the directory opened before the two drive
  // variables are set.
  DirectoryFixture::SetUp();
  mkdir(RootDir().c_str(), 0700);
  mkdir(FloppyDir().c_str(), 0700);
  root_.emplace("TELVANA_ROOT", RootDir());
  floppy_.emplace("TELVANA_FLOPPY", FloppyDir());
}

void GroupFileFixture::TearDown() {
  floppy_.reset();
  root_.reset();
  DirectoryFixture::TearDown();
}

void GroupFileFixture::PutEntry(const EntryTexts& e) {
  TELNRREC r{};
  TELNR_Init(r);
  SetField(r.TELNR_Id, e.id);
  SetField(r.Name, e.name);
  SetField(r.Private, e.priv);
  SetField(r.Office, e.office);
  SetField(r.Handy, e.handy);
  SetField(r.Email, e.email);
  SetField(r.Comment, e.comment);
  // The load insert keeps the identifier set above, where AddEntry's insert gives the record a new
  // one. A failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_EQ(TELNR_Load_Insert(r, handle()), 1) << DB_Messages_Text();
}

void GroupFileFixture::PutPasswd(const PasswdRow& row) {
  PASSWDREC r{};
  PASSWD_Init(r);
  SetField(r.PASSWD_Id, row.id);
  SetField(r.Password, row.password);
  r.Subnummer = row.subnummer;
  r.At = row.at;
  ASSERT_EQ(PASSWD_Load_Insert(r, handle()), 1) << DB_Messages_Text();
}

std::vector<EntryTexts> GroupFileFixture::StoredEntries() {
  std::vector<EntryTexts> out;
  TELNRREC r{};
  TELNR_Init(r);
  EXPECT_EQ(TELNR_Select_All(r, handle()), 1);
  auto text = [](std::string_view field) { return std::string(field); };
  while (TELNR_Fetch_All(r)) {
    // The same record is filled again by the next fetch, so its texts are copied into strings
    // here.
    out.push_back({text(FieldText(r.TELNR_Id)), text(FieldText(r.Name)), text(FieldText(r.Private)),
                   text(FieldText(r.Office)), text(FieldText(r.Handy)), text(FieldText(r.Email)),
                   text(FieldText(r.Comment))});
  }
  // Identifiers compare as texts, which is also number order while they are zero-filled to one
  // width, as in "00000009" before "00000010".
  std::sort(out.begin(), out.end(),
            [](const EntryTexts& a, const EntryTexts& b) { return a.id < b.id; });
  return out;
}

std::vector<PasswdRow> GroupFileFixture::StoredPasswd() {
  std::vector<PasswdRow> out;
  // PasswdRows has already sorted by Subnummer, so the order is kept as it comes.
  for (const PASSWDREC& r : PasswdRows()) {
    out.push_back({std::string(FieldText(r.PASSWD_Id)), std::string(FieldText(r.Password)),
                   r.Subnummer, r.At});
  }
  return out;
}

void GroupFileFixture::RunSql(const char* statement) {
  DBresultHandle res = Sql(statement);
  // A query answers with kTuples and other statements with kDone; both count as success, and the
  // rows of a query are dropped.
  ASSERT_TRUE(res->status == DBresult::kDone || res->status == DBresult::kTuples)
      << statement << ": " << res->message;
}

}  // namespace test_support
