// The layering rules: which includes and links cross an arrow the wrong way,
// and that each finding names the file and line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/layer_check/layer_rules.h"

namespace {

// Feeds small made-up source and CMake texts to the layer checker and compares its findings with
// what the layering allows. The include table goes through one parameterized test, where each row
// puts a single include into a fixed text and expects either no finding or exactly one. The tests
// after it cover what a table row cannot show: several includes in one text, angle brackets, an
// unknown folder and link lines. Nothing is read from disk, because the path handed over is only a
// name from which the layer is taken.
struct IncludeCase {
  const char* file;
  const char* include;
  bool allowed;
};

class IncludeRuleTest : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(IncludeRuleTest, FollowsTheArrows) {
  const IncludeCase& c = GetParam();
  const std::string text =
      std::string("// a file\n#include <vector>\n\n#include \"") + c.include + "\"\n";
  std::vector<layers::Finding> found = layers::CheckIncludes(c.file, text);
  if (c.allowed) {
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty vector.
    EXPECT_TRUE(found.empty()) << layers::Format(found.front());
  } else {
    // The assertion ends the test here on a wrong count, since the lines below index the first
    // finding.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, c.file);
    EXPECT_EQ(found[0].line, 4);
  }
}

// Many arrows appear in both directions, once allowed and once refused, so a rule entered the
// wrong way round fails at least one row. Give a new layer both kinds of row as well.
INSTANTIATE_TEST_SUITE_P(
    Arrows, IncludeRuleTest,
    ::testing::Values(
        // The engine's three libraries, one way.
        IncludeCase{"engine/query/select.cpp", "engine/store/row_store.h", true},
        IncludeCase{"engine/store/row_store.cpp", "engine/query/where.h", false},
        IncludeCase{"engine/query/eval.cpp", "engine/entry/engine_start.h", false},
        IncludeCase{"engine/entry/dispatch.cpp", "engine/query/select.h", true},
        IncludeCase{"engine/store/engine_exit.cpp", "engine/engine.h", true},
        // Outside the engine only its public header.
        IncludeCase{"sqlfront/transport/exec.cpp", "engine/engine.h", true},
        IncludeCase{"app/main.cpp", "engine/store/catalog.h", false},
        IncludeCase{"tables/table_file.cpp", "engine/query/where.h", false},
        // The public header and the shared layers use nothing above them.
        IncludeCase{"engine/engine.h", "engine/store/catalog.h", false},
        IncludeCase{"wire/tokens.cpp", "client/db_api.h", false},
        IncludeCase{"wire/resdata.cpp", "common/memory.h", true},
        IncludeCase{"common/memory.cpp", "wire/tokens.h", false},
        IncludeCase{"platform/files.cpp", "common/error_reporter.h", false},
        // The front end: the transport on the parser, not the other way.
        IncludeCase{"sqlfront/transport/exec.cpp", "sqlfront/parser/lexer.h", true},
        IncludeCase{"sqlfront/parser/parser.cpp", "sqlfront/transport/result.h", false},
        IncludeCase{"client/db_exec.cpp", "tables/telnr_module.h", false},
        IncludeCase{"tables/telnr_module.cpp", "app/app_state.h", false},
        // exchange: below app, on common and platform only.
        IncludeCase{"app/cmd_export.cpp", "exchange/csv.h", true},
        IncludeCase{"exchange/csv.cpp", "platform/files.h", true},
        IncludeCase{"exchange/csv.cpp", "tables/telnr_record.h", false},
        IncludeCase{"tables/group_file.cpp", "exchange/csv.h", false},
        // Tests, benchmarks and fuzzers reach anywhere.
        IncludeCase{"tests/engine/store/row_store_test.cpp", "engine/store/row_store.h", true},
        IncludeCase{"fuzz/sequence_fuzzer.cpp", "engine/query/where.h", true},
        IncludeCase{"bench/index_bench.cpp", "engine/store/row_store.h", true},
        // Every include is addressed from the repository root.
        IncludeCase{"engine/store/row_store.cpp", "row_store.h", false},
        IncludeCase{"app/main.cpp", "tests/support/program_runner.h", false}));

TEST(IncludeRuleTest, NamesEveryCrossingWithItsLine) {
  const std::string text =
      "#include \"engine/store/row_store.h\"\n"
      "// #include \"engine/query/where.h\" is only a comment\n"
      "  #  include \"engine/query/where.h\"\n"
      "#include \"engine/entry/engine_start.h\"\n";
  std::vector<layers::Finding> found = layers::CheckIncludes("engine/store/x.cpp", text);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(layers::Format(found[0]),
            "engine/store/x.cpp:3: include \"engine/query/where.h\" crosses the layering: "
            "engine/store may not use engine/query");
  EXPECT_EQ(found[1].line, 4);
}

// Neither vector nor sodium.h names a folder of the layering, so only the third include is left to
// be judged.
TEST(IncludeRuleTest, AngleBracketsDoNotHideAnInclude) {
  const std::string text =
      "#include <vector>\n"
      "#include <sodium.h>\n"
      "#include <engine/store/row_store.h>\n";
  std::vector<layers::Finding> found = layers::CheckIncludes("app/main.cpp", text);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 3);
}

// The included header is one that other layers may use, so the finding comes from the folder of
// the including file. A new top-level folder therefore has to be entered in the rules before its
// files pass.
TEST(IncludeRuleTest, AFolderOutsideTheLayeringIsAFinding) {
  std::vector<layers::Finding> found =
      layers::CheckIncludes("gadgets/thing.cpp", "#include \"common/memory.h\"\n");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 1);
}

TEST(LinkRuleTest, ALibraryLinksOnlyWhatItMayUse) {
  const std::string cmake =
      "add_library(tamrin_engine_store STATIC a.cpp)\n"
      "target_link_libraries(tamrin_engine_store PUBLIC tamrin_wire telvana_common)\n"
      "target_link_libraries(telvana_client PUBLIC\n"
      "  tamrin_transport\n"
      "  telvana_tables)\n"
      "target_link_libraries(tamrin-sql PRIVATE telvana_app)\n"
      "target_link_libraries(tamrin_wire PUBLIC tamrin_engine_query)\n";
  std::vector<layers::Finding> found = layers::CheckLinks("engine/CMakeLists.txt", cmake);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(layers::Format(found[0]),
            "engine/CMakeLists.txt:3: library telvana_client (client) may not link "
            "telvana_tables (tables)");
  EXPECT_EQ(found[1].line, 7);
}

}  // namespace
