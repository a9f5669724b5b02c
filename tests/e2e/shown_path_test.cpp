// Messages that show where a file lies spell its host path as the host does,
// whatever the console's character set.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/support/program_runner.h"

namespace {

using test_support::ExpectNormalEnd;
using test_support::ProgramResult;
using test_support::Sandbox;

TEST(ShownPaths, AHostPathBeyondAsciiIsShownAsTheHostSpellsIt) {
  const std::string root_name = "Müller €";
  const struct {
    const char* lang;
    std::string shown_root_name;
  } cases[] = {
      // The console's code page has the ü but not the €.
      {"de_DE.UTF-8", "Müller ?"},
      // Without the conversion the path's bytes pass unchanged.
      {"C", root_name},
  };
  for (const auto& c : cases) {
    Sandbox box;
    const std::string root = box.dir() + "/" + root_name;
    ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
    ProgramResult r = box.Run("s\nq\n", {{"LANG", c.lang}, {"TELVANA_ROOT", root}});
    const std::string saved =
        "> telvana saved to file '" + box.dir() + "/" + c.shown_root_name + "/telvana.grp'!\n> ";
    EXPECT_TRUE(r.out.ends_with(saved)) << c.lang << "\n" << r.out;
    ExpectNormalEnd(r);
  }
}

TEST(ShownPaths, TheEngineShowsItsPathsAsTheHostSpellsThem) {
  // The engine directory cannot be made below a plain file, so the schema
  // cannot be written and the engine names the directory it tried.
  Sandbox box;
  const std::string blocker = box.dir() + "/Müller €";
  std::ofstream(blocker) << "not a directory";
  ProgramResult r = box.Run("q\n", {{"LANG", "de_DE.UTF-8"}, {"TAMRIN_PATH", blocker}});
  const std::string shown =
      "(TAMRIN) Database-directory '" + box.dir() + "/Müller ?/.dat' could not be created!\n";
  EXPECT_NE(r.err.find(shown), std::string::npos) << r.err;
  EXPECT_EQ(r.exit_status, 1);
}

}  // namespace
