/*
 * Maps files written into a sandbox directory and compares the mapped bytes with those written,
 * also after a rename over the file and a move of the map; an empty file must give a map without
 * bytes, a missing path or a directory no map at all.
 */
#include "platform/file_map.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>

#include "platform/files.h"
#include "tests/support/program_runner.h"

namespace {

std::string Text(const host::FileMap& map) {
  return {reinterpret_cast<const char*>(map.bytes().data()), map.bytes().size()};
}

TEST(FileMap, GivesAFilesBytesAndNothingForWhatIsNoFile) {
  test_support::Sandbox box;
  const std::string file = box.dir() + "/data", empty = box.dir() + "/empty";
  // The explicit length 3 keeps the NUL inside the text, so a map cut at the first NUL would fail.
  const std::string bytes = std::string("a\0b", 3) + std::string(70000, 'x');
  ASSERT_TRUE(host::WriteWholeFile(file, bytes.data(), bytes.size()));
  ASSERT_TRUE(host::WriteWholeFile(empty, "", 0));

  std::optional<host::FileMap> map = host::FileMap::Open(file);
  ASSERT_TRUE(map);
  EXPECT_EQ(Text(*map), bytes);
  // A file replaced by rename keeps the bytes that were mapped.
  ASSERT_TRUE(host::WriteWholeFile(file + ".new", "other", 5));
  ASSERT_EQ(rename((file + ".new").c_str(), file.c_str()), 0);
  EXPECT_EQ(Text(*map), bytes);
  // Moved, the bytes go with the map.
  host::FileMap moved = std::move(*map);
  EXPECT_EQ(Text(moved), bytes);

  std::optional<host::FileMap> none = host::FileMap::Open(empty);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->bytes().empty());
  EXPECT_FALSE(host::FileMap::Open(box.dir() + "/missing"));
  EXPECT_FALSE(host::FileMap::Open(box.dir()));
}

}  // namespace
