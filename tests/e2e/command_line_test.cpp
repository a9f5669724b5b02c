// `telvana` with options: help, version and usage errors, export and import
// of CSV and vCard files, the mail readers' address query, and the password
// and the data group file honoured on the way.
#include "app/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/support/program_runner.h"
#include "tests/support/terminal_run.h"

namespace {

using test_support::ProgramResult;
using test_support::ReadBytes;
using test_support::ReadFileText;
using test_support::Sandbox;

// Interactive input that adds one entry (texts in code page 850).
std::string Add(const std::string& name, const std::string& privat = "",
                const std::string& office = "", const std::string& mobile = "",
                const std::string& email = "", const std::string& comment = "") {
  // Seven lines go out whatever the arguments hold: the command, then one answer for each of the
  // six fields. A blank answer still needs its newline, or the next command in the input would be
  // taken as a field's value. Add("Anna", "1") gives "a", "Anna", "1" and four blank lines.
  return "a\n" + name + "\n" + privat + "\n" + office + "\n" + mobile + "\n" + email + "\n" +
         comment + "\n";
}

// The whole directory as "f" of every name shows it.
std::string Listing(const Sandbox& box) {
  // Starts the program anew, so it shows what was saved, not what an earlier run held in memory.
  // Cutting at the first prompt drops the start-up text, which lets the listings of two sandboxes
  // be compared directly. The directory must have no password, as the first input line is already
  // a command.
  ProgramResult r = box.Run("f\n*\nq\n");
  return test_support::FromFirstPrompt(r);
}

// The tests compare this file's bytes before and after a run, and derive the name of the lock file
// from it by adding ".lock".
std::string GroupFile(const Sandbox& box) {
  return box.root() + "/telvana.grp";
}

// One run of each option that reads the directory: an import of `csv`, an
// export and a query.
std::vector<std::vector<std::string>> EveryDirectoryOption(const std::string& csv) {
  // The export goes to standard output, so a run that should be refused but is not gives itself
  // away in the captured output. The first element of each list serves the callers as the trace
  // label.
  return {{"--import=csv", csv}, {"--export=csv", "-"}, {"--query=a"}};
}

// stat follows links and fails for other reasons than a missing file too, so false means "not
// reachable under this path".
bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

TEST(CommandLine, HelpVersionAndUsageErrors) {
  // Taken from the program's own function, so that rewording the help does not break the
  // comparisons below.
  const std::string usage = Cli_UsageText();
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
    // Compared as a prefix because a usage error prints its message first and the usage text after
    // it; the end is checked separately for status 2.
    std::string err_start;  // what standard error begins with
  } cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--help", "stray", "--bogus"}, 0, usage, ""},
      {{"--version"}, 0, "telvana 1.3 (Tamrin 2.0.1)\n", ""},
      {{"-V", "--export=xml"}, 0, "telvana 1.3 (Tamrin 2.0.1)\n", ""},
      {{"--bogus"}, 2, "", "telvana: unknown option '--bogus'\nusage: telvana"},
      {{"-x"}, 2, "", "telvana: unknown option '-x'\n"},
      {{"stray"}, 2, "", "telvana: unexpected argument 'stray'\n"},
      {{"--export=xml", "f"}, 2, "", "telvana: unknown format 'xml' (csv or vcard)\n"},
      {{"--export=csv"}, 2, "", "telvana: a FILE is needed\n"},
      {{"--import=vcard", "a", "b"}, 2, "", "telvana: unexpected argument 'b'\n"},
      {{"--query=x", "y"}, 2, "", "telvana: unexpected argument 'y'\n"},
      {{"--import"}, 2, "", "telvana: option '--import' needs a value\n"},
      {{"--export=csv", "f", "--query=x"},
       2,
       "",
       "telvana: only one of --export, --import and --query at a time\n"},
  };
  // One sandbox serves all cases, so the two checks after the loop cover every run at once.
  Sandbox box;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProgramResult r = box.RunWithArgs(c.args);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_TRUE(r.err.starts_with(c.err_start)) << r.err;
    if (c.status == 2) {
      EXPECT_TRUE(r.err.ends_with(usage)) << r.err;
    }
  }
  // None of them started the phone book or wrote anything.
  EXPECT_FALSE(Exists(GroupFile(box)));
  // "f" is the FILE that two of the refused exports name; a relative name lands in the sandbox's
  // working directory.
  EXPECT_FALSE(Exists(box.dir() + "/f"));
}

// A directory with umlauts, sharp s and the punctuation the formats escape.
const std::string kDirectoryInput =
    Add("M\x81ller, J\x81rgen", "089 1", "0711 2", "0171 3", "j@m.de",
        "Gro\xE1"
        "e; Stra\xE1"
        "e 5") +
    Add("\x84\x94\x9A\x8E\x99\x9A\xE1", "", "", "", "", "all, of them") + Add("O'Neil (Pat)") +
    Add(std::string(35, 'n'), "", "", "", std::string(80, 'e'), std::string(80, 'c'));

// Takes each format through a full circle: typed entries, exported file, import into a second
// sandbox, then a comparison of both listings. The entries include a name of 35 characters, the
// longest one accepted, and the code page 850 bytes must survive the way through UTF-8 and back.
TEST(CommandLine, ExportThenImportIntoAnEmptyDirectoryGivesTheSameEntries) {
  for (const char* format : {"csv", "vcard"}) {
    SCOPED_TRACE(format);
    Sandbox from;
    from.Run(kDirectoryInput + "q\n");
    const std::string file = from.dir() + "/out." + format;
    ProgramResult exported = from.RunWithArgs({std::string("--export=") + format, file});
    EXPECT_EQ(exported.exit_status, 0) << exported.err;
    EXPECT_EQ(exported.out, "");
    // The summary belongs on standard error: with "-" as the file, standard output carries the
    // data itself and must hold nothing else.
    EXPECT_EQ(exported.err, "4 entries exported to '" + file + "'\n");
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask drops the file type bits. The export holds personal data, so just its owner may
    // read and write it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = ReadFileText(file);
    // UTF-8 whatever the locale (the runs have LANG=C).
    EXPECT_NE(text.find("M\xC3\xBCller"), std::string::npos) << text;

    // "-" is standard output, byte for byte the same.
    ProgramResult to_stdout = from.RunWithArgs({std::string("--export=") + format, "-"});
    EXPECT_EQ(to_stdout.out, text);

    // A second, empty sandbox makes each of the four entries new, so each gets its own "loaded"
    // line.
    Sandbox into;
    ProgramResult imported = into.RunWithArgs({std::string("--import=") + format, file});
    EXPECT_EQ(imported.exit_status, 0) << imported.err;
    // In name order as the engine orders names: the umlauts with their vowels.
    EXPECT_EQ(imported.out,
              "'\x84\x94\x9A\x8E\x99\x9A\xE1' loaded\n"
              "'M\x81ller, J\x81rgen' loaded\n"
              "'O'Neil (Pat)' loaded\n"
              "'" +
                  std::string(35, 'n') + "' loaded\n" + test_support::SavedText(into) + "file '" +
                  file + "': 4 entries imported, 0 not imported\n");
    // The messages above show names alone; the listing also compares the numbers, addresses and
    // comments.
    EXPECT_EQ(Listing(into), Listing(from));
  }
}

// Gives two sandboxes the same local entries, feeds one the source's floppy file and the other its
// CSV export, and expects equal directories. The interactive import thus serves as the yardstick
// for the option.
TEST(CommandLine, ImportMergesExactlyAsTheFloppyImportDoes) {
  // The directory in use and the file, with a case per name: only in the
  // file; on both sides with the local values empty, partly filled, or
  // the same; only local.
  const std::string local = Add("Anna") + Add("Bert", "1", "", "", "", "local") +
                            Add("Carl", "5", "6", "7", "c@x", "same") + Add("Dora", "9");
  const std::string file = Add("Anna", "11", "12", "13", "a@x", "from file") +
                           Add("Bert", "21", "22", "", "b@x", "file") +
                           Add("Carl", "5", "6", "7", "c@x", "same") +
                           Add("Emil", "", "", "", "e@x");
  Sandbox source;
  // The entries must be saved by a finished run first, because the CSV export and the floppy
  // export below are separate processes that load them from the data group file.
  source.Run(file + "q\n");
  const std::string csv = source.dir() + "/file.csv";
  ASSERT_EQ(source.RunWithArgs({"--export=csv", csv}).exit_status, 0);
  // Writes the floppy copy that is handed to by_floppy below. An interactive run ended with "q" is
  // expected to exit with 1, unlike a successful option run, which exits with 0.
  ASSERT_EQ(source.Run("e\nq\n").exit_status, 1);

  Sandbox by_floppy, by_option;
  by_floppy.Run(local + "q\n");
  by_option.Run(local + "q\n");
  // The first "q" leaves the SQL prompt, the second the program.
  const std::string ids = "g\nSELECT TELNR_ID FROM TELNR WHERE NAME = 'Bert'\nq\nq\n";
  // Has to be read before the import, as it is the reference for the check that merging fills in
  // Bert's entry instead of replacing it with a new one.
  const std::string bert_id = test_support::FromFirstPrompt(by_option.Run(ids));
  ASSERT_TRUE(test_support::WriteBytes(by_floppy.floppy() + "/telvana.grp",
                                       ReadBytes(source.floppy() + "/telvana.grp")));
  ProgramResult floppy = by_floppy.Run("i\nq\n");
  ProgramResult option = by_option.RunWithArgs({"--import=csv", csv});
  EXPECT_EQ(option.exit_status, 0) << option.err;
  EXPECT_NE(floppy.out.find("'Emil' loaded\n"), std::string::npos);
  // Emil is the one name missing locally. His line must be followed at once by the save message,
  // so Anna, Bert and Carl, who are merged or unchanged, get no "loaded" line.
  EXPECT_TRUE(option.out.starts_with("'Emil' loaded\n" + test_support::SavedText(by_option)))
      << option.out;
  EXPECT_EQ(Listing(by_option), Listing(by_floppy));
  // Spelled out so that both imports cannot be wrong in the same way unnoticed. A local value wins
  // and a blank one is filled from the file: Bert keeps private 1 and comment "local" against 21
  // and "file", but gains office 22 and b@x. Dora, who is not in the file, stays.
  EXPECT_EQ(Listing(by_option),
            "> # Name? Anna:\n  Private: 11\n  Office:  12\n  Handy:   13\n  Email:   a@x\n"
            "  Comment: from file\n\nBert:\n  Private: 1\n  Office:  22\n  Email:   b@x\n"
            "  Comment: local\n\nCarl:\n  Private: 5\n  Office:  6\n  Handy:   7\n  Email:   c@x\n"
            "  Comment: same\n\nDora:\n  Private: 9\n\nEmil:\n  Email:   e@x\n\nfound 5 items\n> ");
  // The entries in use keep their identifiers.
  EXPECT_EQ(test_support::FromFirstPrompt(by_option.Run(ids)), bert_id);

  // Importing the same file again changes nothing and writes nothing.
  const std::vector<uint8_t> before = ReadBytes(GroupFile(by_option));
  ProgramResult again = by_option.RunWithArgs({"--import=csv", csv});
  EXPECT_EQ(again.exit_status, 0);
  // Entries that are already present still count as imported; what is absent here is the save
  // message.
  EXPECT_EQ(again.out, "file '" + csv + "': 4 entries imported, 0 not imported\n");
  EXPECT_EQ(ReadBytes(GroupFile(by_option)), before);
}

TEST(CommandLine, EntriesThatCannotBeHeldAreReportedAndNothingElseChanges) {
  const struct {
    const char* format;
    std::string file;
    std::string report;
  } cases[] = {
      {"csv",
       "Name,Comment\r\nGood,ok\r\n" + std::string(36, 'x') +
           ",\r\nEuro,5 \xE2\x82\xAC\r\n,empty\r\n",
       "line 3: Name has 36 characters, more than 35 - not imported\n"
       "line 4: Comment holds U+20AC, which the console's code page lacks - not imported\n"
       "line 5: no name - not imported\n"},
      {"vcard",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Good\r\nNOTE:ok\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" +
           std::string(36, 'x') +
           "\r\nEND:VCARD\r\n"
           "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Euro\r\nNOTE:5 \xE2\x82\xAC\r\nEND:VCARD\r\n"
           "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:a@b\r\nEND:VCARD\r\n",
       "card 2: Name has 36 characters, more than 35 - not imported\n"
       "card 3: Comment holds U+20AC, which the console's code page lacks - not imported\n"
       "card 4: no name - not imported\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    Sandbox box;
    const std::string path = box.dir() + "/in";
    ASSERT_TRUE(test_support::WriteBytes(path, {c.file.begin(), c.file.end()}));
    ProgramResult r = box.RunWithArgs({std::string("--import=") + c.format, path});
    // One refused entry is enough for status 1, even though the good one is imported and saved.
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find(c.report), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "'Good' loaded\n" + test_support::SavedText(box) + "file '" + path +
                         "': 1 entries imported, 3 not imported\n");
    EXPECT_EQ(Listing(box), "> # Name? Good:\n  Comment: ok\n\nfound 1 items\n> ");
  }

  // A file of which nothing can be taken writes no data group file.
  Sandbox box;
  const std::string path = box.dir() + "/in.csv";
  const std::string bad = "Name\n\"unended\n";
  ASSERT_TRUE(test_support::WriteBytes(path, {bad.begin(), bad.end()}));
  ProgramResult r = box.RunWithArgs({"--import=csv", path});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("line 2: a quoted field does not end - not imported\n"), std::string::npos);
  EXPECT_FALSE(Exists(GroupFile(box)));
  // Without a Name column no line could give an entry, so the file is refused as a whole instead
  // of line by line.
  const std::string no_name = "Email\na@b\n";
  ASSERT_TRUE(test_support::WriteBytes(path, {no_name.begin(), no_name.end()}));
  r = box.RunWithArgs({"--import=csv", path});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("error importing file '" + path + "': the header has no Name column\n"),
            std::string::npos)
      << r.err;
  r = box.RunWithArgs({"--import=csv", box.dir() + "/missing.csv"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("  (No such file or directory)\n"), std::string::npos) << r.err;
  // The sandbox began without a data group file, so this one check covers all three failed
  // imports.
  EXPECT_FALSE(Exists(GroupFile(box)));
}

TEST(CommandLine, QueryAnswersAsMailReadersExpect) {
  Sandbox box;
  box.Run(Add("M\x81ller, Hans", "", "", "", "hans@MUELLER.de", "Chef") +
          Add("Anna Schmidt", "", "", "", "anna@x.de") + Add("Bert Mueller", "1") + "q\n");
  const struct {
    std::string text;
    int status;
    std::string out;
  } cases[] = {
      {"m\xC3\x9Cller", 0, "found 1 items\nhans@MUELLER.de\tM\xC3\xBCller, Hans\tChef\n"},
      {"mueller", 0, "found 1 items\nhans@MUELLER.de\tM\xC3\xBCller, Hans\tChef\n"},
      {"A", 0,
       "found 2 items\nanna@x.de\tAnna Schmidt\t\nhans@MUELLER.de\tM\xC3\xBCller, Hans\tChef\n"},
      {"bert", 1, "found 0 items\n"},  // matches, but has no address to offer
      {"nobody", 1, "found 0 items\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Query and answer are in UTF-8 while the entries were typed in code page 850: the byte 81
    // comes back as C3 BC.
    ProgramResult r = box.RunWithArgs({"--query=" + c.text}, "", {{"LANG", "C.UTF-8"}});
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "") << "nothing for the mail reader's screen";
  }
}

TEST(CommandLine, AProtectedDirectoryNeedsItsPasswordOnTheTerminal) {
  Sandbox box;
  box.Run(Add("Anna", "1") + "n\nsesam-1234\nq\n");
  // Taken after the password is set, so it is the protected file that must stay unchanged.
  const std::vector<uint8_t> saved = ReadBytes(GroupFile(box));
  const std::string out = box.dir() + "/out.csv";

  // Without a terminal: refused, nothing read or written.
  ProgramResult r = box.RunWithArgs({"--export=csv", out});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(
      r.err.find("telvana: the directory has a password and there is no terminal to ask it on\n"),
      std::string::npos)
      << r.err;
  EXPECT_FALSE(Exists(out));
  EXPECT_EQ(ReadBytes(GroupFile(box)), saved);

  // A wrong password: refused, and the try is recorded for the next start-up.
  test_support::TerminalResult wrong =
      RunInTerminal(box, {"--export=csv", out}, "# Password: ", "wrong-pass\n");
  EXPECT_EQ(wrong.exit_status, 1);
  EXPECT_NE(wrong.shown.find("invalid password!"), std::string::npos) << wrong.shown;
  EXPECT_EQ(wrong.shown.find("wrong-pass"), std::string::npos) << "the password is not shown";
  EXPECT_FALSE(Exists(out));

  // The right one: the export runs.
  test_support::TerminalResult right =
      RunInTerminal(box, {"--export=csv", out}, "# Password: ", "sesam-1234\n");
  EXPECT_EQ(right.exit_status, 0) << right.shown;
  // Six columns make five commas: Anna has a name and a private number, and her four blank fields
  // still keep their places.
  EXPECT_EQ(ReadFileText(out), "Name,Private,Office,Mobile,Email,Comment\r\nAnna,1,,,,\r\n");

  // Ctrl-C at the prompt ends the program and gives the terminal its echo back.
  test_support::TerminalResult interrupted =
      RunInTerminal(box, {"--export=csv", out}, "# Password: ", "ses\x03");
  // The terminal turns the byte 03 into SIGINT. The program must end by that signal, not by an
  // ordinary exit, and must restore the echo first, because terminal settings outlast the process
  // that changed them.
  EXPECT_EQ(interrupted.signal, SIGINT);
  EXPECT_TRUE(interrupted.echo_at_end);

  ProgramResult next = box.Run("sesam-1234\nq\n");
  // Just the wrong password counts: the run without a terminal and the interrupted entry add
  // nothing, and the successful export in between has not cleared the record.
  EXPECT_NE(next.out.find("1 wrong passwords tried:\n  at "), std::string::npos) << next.out;
  EXPECT_NE(next.out.find("password ok\n"), std::string::npos);
}

TEST(CommandLine, ADataGroupFileThatDoesNotLoadIsNeitherUsedNorReplaced) {
  Sandbox box;
  const std::vector<uint8_t> damaged = {'T', 'E', 'L', 'N', 'R', 'D', 'A', 'T', 0x01};
  ASSERT_TRUE(test_support::WriteBytes(GroupFile(box), damaged));
  const std::string in = box.dir() + "/in.csv";
  ASSERT_TRUE(test_support::WriteBytes(in, {'N', 'a', 'm', 'e', '\n', 'A', '\n'}));
  for (const std::vector<std::string>& args : EveryDirectoryOption(in)) {
    SCOPED_TRACE(args[0]);
    ProgramResult r = box.RunWithArgs(args);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("error reading tel-vana from file '" + GroupFile(box) + "'!\n"),
              std::string::npos)
        << r.err;
    // Checked after each option, not once at the end, so that a change is pinned to the option
    // that caused it.
    EXPECT_EQ(ReadBytes(GroupFile(box)), damaged);
  }
}

TEST(CommandLine, AFailedExportSaysWhy) {
  Sandbox box;
  box.Run(Add("Anna") + "q\n");
  // The directories in the path do not exist, so the output file cannot be created, and the
  // system's reason must follow the message.
  ProgramResult r = box.RunWithArgs({"--export=vcard", box.dir() + "/no/such/dir/out.vcf"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("error exporting file '" + box.dir() +
                       "/no/such/dir/out.vcf'!\n  (No such file or directory)\n"),
            std::string::npos)
      << r.err;
}

TEST(CommandLine, TheOptionsHonourTheLockOfARunningProgram) {
  Sandbox box;
  // Must come before the lock is taken, or this run would be refused as well.
  box.Run(Add("Anna") + "q\n");
  const std::vector<uint8_t> saved = ReadBytes(GroupFile(box));
  const std::string in = box.dir() + "/in.csv";
  ASSERT_TRUE(test_support::WriteBytes(in, {'N', 'a', 'm', 'e', '\n', 'B', '\n'}));
  // The test stands for the program that holds the directory.
  const int lock = open((GroupFile(box) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  // LOCK_NB makes the test fail at once instead of hanging if something else holds the lock.
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  for (const std::vector<std::string>& args : EveryDirectoryOption(in)) {
    SCOPED_TRACE(args[0]);
    ProgramResult r = box.RunWithArgs(args);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "telvana is already in use by another process ('" + GroupFile(box) + "')\n");
  }
  EXPECT_EQ(ReadBytes(GroupFile(box)), saved);
  close(lock);
  // The same import now succeeds, which shows that the lock alone caused the refusals and that the
  // lock file left behind does not block anyone.
  EXPECT_EQ(box.RunWithArgs({"--import=csv", in}).exit_status, 0);
}

}  // namespace
