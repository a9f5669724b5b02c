/*
 * Checks the conversion between CP850 and UTF-8, its choice by the locale variables, console input
 * and output, and the restoring of the terminal echo. The conversion functions are called
 * directly, while console tests use a ConsoleScript that supplies the input, sets the UTF-8 mode
 * and collects both outputs. The echo test needs a terminal device and a process that ends, so it
 * takes a pseudo terminal and a child process for each way of ending.
 */
#include "platform/console.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/console_hooks.h"
#include "platform/cp850.h"
#include "platform/process.h"
#include "tests/support/console_script.h"

namespace {

using host::kUnmappableInput;
const std::string kSub(1, static_cast<char>(kUnmappableInput));

std::string AllHighBytes() {
  std::string bytes;
  // b is an int because a uint8_t could never exceed 0xFF and the loop would not end.
  for (int b = 0x80; b <= 0xFF; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TEST(Cp850, EveryHighByteSurvivesTheRoundTripThroughUtf8) {
  std::string high = AllHighBytes();
  std::string utf8 = host::Cp850ToUtf8(high);
  EXPECT_EQ(host::Utf8ToCp850(utf8), high);
  // Distinct characters: a lookup in the other direction finds every byte.
  for (int b = 0x80; b <= 0xFF; ++b) {
    // If two bytes shared one character, one of them would come back as the other.
    EXPECT_EQ(host::UnicodeToCp850(host::Cp850ToUnicode(static_cast<uint8_t>(b))), b);
  }
}

TEST(Cp850, GermanLettersSitWhereTheDataFilesExpectThem) {
  const struct {
    const char* utf8;
    uint8_t cp850;
  } cases[] = {{"ä", 0x84}, {"Ä", 0x8E}, {"ö", 0x94}, {"Ö", 0x99}, {"ü", 0x81}, {"Ü", 0x9A},
               {"ß", 0xE1}, {"é", 0x82}, {"─", 0xC4}, {"ƒ", 0x9F}, {"■", 0xFE}, {"\u00A0", 0xFF}};
  for (const auto& c : cases) {
    EXPECT_EQ(host::Utf8ToCp850(c.utf8), std::string(1, static_cast<char>(c.cp850))) << c.utf8;
    EXPECT_EQ(host::Cp850ToUtf8(std::string(1, static_cast<char>(c.cp850))), c.utf8);
  }
}

// A sequence that starts well but is cut short gives one substitute for the whole stub, so 0xE2
// 0x94 gives one. Bytes that cannot form a character give one each, so the overlong 0xC0 0xAF
// gives two. A line end after a cut sequence must survive, or two input lines would run together.
// The literal with 0x80 is split because the b would be read as another hex digit.
TEST(Cp850, ForeignOrBrokenInputBecomesTheSubstituteAndKeepsTheLineEnd) {
  const struct {
    std::string utf8;
    std::string cp850;
  } cases[] = {
      {"€", kSub},                // not in the code page
      {"😀x", kSub + "x"},         // four bytes, not in the code page
      {"\xC3\n", kSub + "\n"},    // cut short by the line end
      {"a\xE2\x94", "a" + kSub},  // cut short by the end of input
      {"\x80"
       "b",
       kSub + "b"},                          // stray continuation byte
      {"\xC0\xAF", kSub + kSub},             // overlong "/"
      {"\xE0\x80\xAF", kSub + kSub + kSub},  // overlong "/"
      {"\xED\xA0\x80", kSub + kSub + kSub},  // surrogate
      {"\xF8\x88\x80\x80\x80", std::string(5, static_cast<char>(kUnmappableInput))},
      {"plain ASCII", "plain ASCII"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::Utf8ToCp850(c.utf8), c.cp850) << c.utf8;
}

// The order is LC_ALL, LC_CTYPE, LANG, and later variables do not matter once an earlier one has
// decided: POSIX in LC_ALL wins over UTF-8 in the other two. The spellings UTF-8 and utf8 both
// count, and a modifier such as @euro changes nothing.
TEST(Locale, FirstSetVariableDecides) {
  const struct {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "de_DE.UTF-8", true},
      {nullptr, nullptr, "C.utf8", true},
      {nullptr, nullptr, "de_DE.UTF-8@euro", true},
      {nullptr, nullptr, "de_DE", false},
      {nullptr, nullptr, "de_DE.ISO-8859-1", false},
      {"C", nullptr, "de_DE.UTF-8", false},
      {"", "C", "de_DE.UTF-8", false},
      {"", "", "en_US.UTF-8", true},
      {nullptr, "en_US.UTF-8", "C", true},
      {"POSIX", "en_US.UTF-8", "en_US.UTF-8", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::LocaleIsUtf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

std::string ReadAll() {
  std::string got;
  // c stays an int until the end test, since as a char a real byte could be mistaken for the end
  // mark.
  for (int c; (c = host::ConsoleGetChar()) != host::kEndOfInput;)
    got.push_back(static_cast<char>(c));
  return got;
}

TEST(Console, Utf8LocaleConvertsBothWays) {
  test_support::ConsoleScript script("Müller €\n", /*utf8=*/true);
  EXPECT_EQ(ReadAll(), "M\x81ller " + kSub + "\n");
  host::ConsolePrintf("%s|", "M\x81ller");
  // Conversion comes after formatting, so the single byte from %c leaves as the two UTF-8 bytes of
  // ß.
  host::ConsolePrintfErr("%c", 0xE1);
  EXPECT_EQ(script.out(), "Müller|");
  EXPECT_EQ(script.err(), "ß");
}

TEST(Console, OtherLocalesPassBytesUnchanged) {
  test_support::ConsoleScript script("M\xC3\xBCller\x81\n", /*utf8=*/false);
  EXPECT_EQ(ReadAll(), "M\xC3\xBCller\x81\n");
  host::ConsoleWrite(AllHighBytes());
  EXPECT_EQ(script.out(), AllHighBytes());
}

// A host path goes out through the CP850 output conversion like every other
// text, so it must be turned into CP850 first to come out unchanged.
TEST(Console, HostTextsAppearAsTheHostSpellsThem) {
  // ü is in the code page, € is not, and 0xFF starts no UTF-8 sequence.
  const std::string path = "/home/Müller/€/\xFF.grp";
  const struct {
    bool utf8;
    std::string prepared;
    std::string shown;
  } cases[] = {
      {true, "/home/M\x81ller/?/?.grp", "/home/Müller/?/?.grp"},
      {false, path, path},
  };
  for (const auto& c : cases) {
    // The script must exist before ConsoleHostText runs, because that result depends on the mode
    // the script sets.
    test_support::ConsoleScript script("", c.utf8);
    const std::string prepared = host::ConsoleHostText(path);
    EXPECT_EQ(prepared, c.prepared) << c.utf8;
    // Writing path itself in UTF-8 mode would turn the two bytes of ü into two separate
    // characters.
    host::ConsoleWrite(prepared);
    EXPECT_EQ(script.out(), c.shown) << c.utf8;
  }
}

TEST(Console, TheEndOfInputIsFinal) {
  // A terminal can deliver more after an end of input; the program must not.
  int calls = 0;
  host::ConsoleSetInputSource([&]() -> int {
    ++calls;
    return calls == 2 ? host::kEndOfInput : 'x';
  });
  EXPECT_EQ(host::ConsoleGetChar(), 'x');
  EXPECT_EQ(host::ConsoleGetChar(), host::kEndOfInput);
  EXPECT_EQ(host::ConsoleGetChar(), host::kEndOfInput);
  // Two calls for three reads show that the source is not asked again after the end.
  EXPECT_EQ(calls, 2);
  // The source refers to the local calls, so it must be removed before the test returns.
  host::ConsoleSetInputSource({});
}

TEST(Console, PrintfHasNoLengthLimit) {
  test_support::ConsoleScript script("");
  std::string long_text(50000, 'a');
  host::ConsolePrintf("<%s>%d", long_text.c_str(), 7);
  EXPECT_EQ(script.out(), "<" + long_text + ">7");
}

// Each way the process can end after the echo was switched off, with
// standard input on a pseudo terminal.
struct EndCase {
  const char* name;
  std::function<void()> end;
  ::testing::ExitedWithCode exited{0};
  // Nonzero means that the child must die of this signal, and exited is then ignored.
  int signal = 0;
};

TEST(ConsoleEcho, EveryEndOfTheProcessTurnsTheEchoBackOn) {
  const EndCase cases[] = {
      {"exit", [] { std::exit(0); }, ::testing::ExitedWithCode(0)},
      {"ImmediateExit", [] { host::ImmediateExit(3); }, ::testing::ExitedWithCode(3)},
      {"engine-style handler",
       [] {
         // Installed in the child only, so the test process keeps its own handling. The handler
         // turns SIGINT into exit code 1 instead of a death by signal.
         host::InstallSignalHandler(SIGINT, [](int) { host::ImmediateExit(1); });
         raise(SIGINT);
       },
       ::testing::ExitedWithCode(1)},
      {"unhandled SIGTERM", [] { raise(SIGTERM); }, ::testing::ExitedWithCode(0), SIGTERM},
      {"unhandled SIGHUP", [] { raise(SIGHUP); }, ::testing::ExitedWithCode(0), SIGHUP},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios mode {};
    ASSERT_EQ(tcgetattr(slave, &mode), 0);
    ASSERT_TRUE(mode.c_lflag & ECHO);

    auto child = [&] {
      // EXPECT_EXIT evaluates child() in a process of its own, so the test's standard input is not
      // replaced.
      dup2(slave, STDIN_FILENO);
      host::ConsoleEchoOff();
      struct termios now {};
      tcgetattr(STDIN_FILENO, &now);
      // 99 is none of the expected codes, so this failure cannot pass for a proper end.
      if (now.c_lflag & ECHO) _exit(99);  // the echo did not go off at all
      c.end();
    };
    if (c.signal) {
      EXPECT_EXIT(child(), ::testing::KilledBySignal(c.signal), "");
    } else {
      EXPECT_EXIT(child(), c.exited, "");
    }
    // The mode belongs to the terminal and not to the process, so the parent sees here what the
    // child left behind. Both ends must stay open until then.
    ASSERT_EQ(tcgetattr(slave, &mode), 0);
    EXPECT_TRUE(mode.c_lflag & ECHO);
    close(master);
    close(slave);
  }
}

}  // namespace
