/*
 * Checks how DOS-style paths become host paths under different settings of three environment
 * variables. Each case builds a DriveEnvironment, maps one path and compares the result, and the
 * destructor then restores the variables. The environment belongs to the whole process, so a case
 * must not outlive its guard.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace {

// Sets or clears the three variables for one case and puts them back after.
class DriveEnvironment {
 public:
  DriveEnvironment(const char* root, const char* home, const char* floppy) {
    Set("TELVANA_ROOT", root);
    Set("HOME", home);
    Set("TELVANA_FLOPPY", floppy);
  }
  ~DriveEnvironment() {
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  void Set(const char* name, const char* value) {
    const char* old = getenv(name);
    // The old value is copied, since later setenv calls may invalidate what getenv returned.
    // nullopt records a variable that was unset, which differs from one set to "".
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct PathCase {
  // nullptr leaves the variable unset and "" sets it empty; the table expects both to count as no
  // value. An expected nullopt means the path has no mapping, as with a: and no floppy directory.
  const char* root{};
  const char* home{};
  const char* floppy{};
  const char* dos_path{};
  std::optional<std::string> expected;
};

TEST(MapApplicationPath, MapsDrivesAndSeparators) {
  const PathCase cases[] = {
      {"/r", "/h", "/f", "\\telvana.grp", "/r/telvana.grp"},
      {"/r/", "/h", "/f", "\\telvana.grp", "/r/telvana.grp"},
      {"/", "/h", "/f", "\\telvana.grp", "/telvana.grp"},
      {nullptr, "/h", "/f", "\\telvana.grp", "/h/telvana.grp"},
      {"", "/h", "/f", "\\telvana.grp", "/h/telvana.grp"},
      {"/r", "/h", "/f", "\\sub\\dir\\x.grp", "/r/sub/dir/x.grp"},
      {"/r", "/h", "/f", "a:\\telvana.grp", "/f/telvana.grp"},
      {"/r", "/h", "/f", "A:\\telvana.grp", "/f/telvana.grp"},
      {"/r", "/h", "/f/", "a:\\sub\\x", "/f/sub/x"},
      {"/r", "/h", nullptr, "a:\\telvana.grp", std::nullopt},
      {"/r", "/h", "", "A:\\telvana.grp", std::nullopt},
      {"/r", "/h", "/f", "rel\\x.grp", "rel/x.grp"},
      {"/r", "/h", "/f", "plain.grp", "plain.grp"},
  };
  for (const PathCase& c : cases) {
    // Built inside the loop, so one case's variables are back before the next case saves them.
    DriveEnvironment env(c.root, c.home, c.floppy);
    EXPECT_EQ(host::MapApplicationPath(c.dos_path), c.expected)
        << c.dos_path << " root=" << (c.root ? c.root : "(unset)")
        << " floppy=" << (c.floppy ? c.floppy : "(unset)");
  }
}

TEST(MapApplicationPath, RootFallsBackToTheCurrentDirectory) {
  DriveEnvironment env(nullptr, nullptr, nullptr);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(host::MapApplicationPath("\\telvana.grp"), std::string(cwd) + "/telvana.grp");
}

}  // namespace
