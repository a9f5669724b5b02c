// A typed password does not stay in the program's memory once it has been
// checked or hashed: the running program's writable memory is searched for
// it, as a core file of the process would show it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_runner.h"

namespace {

using test_support::ChildProcess;
using test_support::Sandbox;

// Mappings larger than this are a sanitizer's shadow memory, reserved but
// never holding program data.
constexpr unsigned long long kLargestMappingBytes = 1ull << 30;

// How often the text occurs in the process's readable and writable memory;
// -1 when that memory cannot be read at all.
int CountInMemory(pid_t pid, std::string_view text) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  const int mem = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
  if (!maps || mem < 0) {
    if (mem >= 0) close(mem);
    return -1;
  }
  int found = 0;
  bool read_any = false;
  std::string line;
  std::vector<char> chunk;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, permissions;
    fields >> range >> permissions;
    if (permissions.size() < 2 || permissions[0] != 'r' || permissions[1] != 'w') continue;
    const size_t dash = range.find('-');
    const unsigned long long start = std::stoull(range.substr(0, dash), nullptr, 16);
    const unsigned long long end = std::stoull(range.substr(dash + 1), nullptr, 16);
    if (end - start > kLargestMappingBytes) continue;
    chunk.resize(end - start);
    ssize_t n = pread(mem, chunk.data(), chunk.size(), static_cast<off_t>(start));
    if (n <= 0) continue;
    read_any = true;
    std::string_view bytes(chunk.data(), static_cast<size_t>(n));
    for (size_t at = bytes.find(text); at != std::string_view::npos; at = bytes.find(text, at + 1))
      ++found;
  }
  close(mem);
  return read_any ? found : -1;
}

class PasswordMemory : public testing::TestWithParam<const char*> {};

TEST_P(PasswordMemory, TypedPasswordsAreGoneOnceCheckedOrHashed) {
  const std::string password = "Sesam-Qx71-offen";
  const std::string wrong = "Wrong-Zk48-try";
  const std::string renewed = "Renewed-Vj26-pw";
  Sandbox box;
  box.Run("n\n" + password + "\nq\n");

  const uint64_t deadline = ChildProcess::DeadlineIn(30);
  ChildProcess program(TELVANA_BINARY, {}, box.Environment({{"LANG", GetParam()}}), box.dir());
  ASSERT_TRUE(program.started());
  // Both answers arrive in one read, as typed-ahead lines do.
  program.Send(wrong + "\n" + password + "\n", deadline);
  ASSERT_TRUE(program.WaitForOutput("> ", 1, deadline)) << program.out << program.err;
  ASSERT_NE(program.out.find("invalid password!\n# Password: \npassword ok\n"), std::string::npos)
      << program.out;

  // The search sees the program's memory: its environment is there.
  const int seen = CountInMemory(program.pid(), "TELVANA_ROOT=" + box.root());
  if (seen < 0) GTEST_SKIP() << "the process's memory cannot be read here";
  EXPECT_GT(seen, 0);
  EXPECT_EQ(CountInMemory(program.pid(), password), 0) << "after the check";
  EXPECT_EQ(CountInMemory(program.pid(), wrong), 0) << "after the wrong try";

  program.Send("n\n" + renewed + "\n", deadline);
  ASSERT_TRUE(program.WaitForOutput("> ", 2, deadline)) << program.out;
  ASSERT_NE(program.out.find("password changed\n> "), std::string::npos) << program.out;
  EXPECT_EQ(CountInMemory(program.pid(), renewed), 0) << "after the new password was hashed";

  program.Send("q\n", deadline);
  test_support::ChildEnd end = program.Finish(deadline);
  EXPECT_EQ(end.exit_status, 1);
}

INSTANTIATE_TEST_SUITE_P(Locales, PasswordMemory, testing::Values("C", "C.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[1] == '\0' ? "C" : "Utf8");
                         });

}  // namespace
