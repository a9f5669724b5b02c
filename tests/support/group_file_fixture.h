#pragma once
// The directory fixture with the root and floppy drives pointing into the
// test's temporary directory, and helpers that put rows in as they are
// (identifiers included) and read every row of both tables back.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/directory_fixture.h"
#include "tests/support/group_file_images.h"

namespace test_support {

bool operator==(const EntryTexts& a, const EntryTexts& b);
void PrintTo(const EntryTexts& entry, std::ostream* out);

// The entry as the engine gives it back: every text that is not empty
// blank-padded to its column.
EntryTexts AsStored(const EntryTexts& e);

struct PasswdRow {
  std::string id, password;
  int16_t subnummer;
  DBDATI at;
  bool operator==(const PasswdRow& other) const;
};
void PrintTo(const PasswdRow& row, std::ostream* out);

inline constexpr DBDATI kNoTime{1800, 1, 1, 0, 0, 0, 0, 0};

class GroupFileFixture : public DirectoryFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string errors() const { return errors_->text(); }
  void ClearErrors() { errors_->clear(); }

  std::string RootDir() const { return TmpPath() + "/root"; }
  std::string FloppyDir() const { return TmpPath() + "/floppy"; }
  std::string RootFile() const { return RootDir() + "/telvana.grp"; }
  std::string FloppyFile() const { return FloppyDir() + "/telvana.grp"; }

  // Inserts as they are, identifiers included.
  void PutEntry(const EntryTexts& entry);
  void PutPasswd(const PasswdRow& row);
  // Every row: entries by identifier, PASSWD rows by Subnummer.
  std::vector<EntryTexts> StoredEntries();
  std::vector<PasswdRow> StoredPasswd();
  // Runs a statement that must succeed.
  void RunSql(const char* statement);

 private:
  std::optional<ScopedEnv> root_, floppy_;
};

}  // namespace test_support
