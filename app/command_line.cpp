/*
 * Turns the argument vector into a single CommandLine value and holds the usage text. The parser
 * first lets getopt_long consume the options, which settle the action and its format or query,
 * then checks the remaining words against what that action needs. Nothing is printed or run here:
 * a mistake comes back as a value with the usage-error action and a reason.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Starting at 1000 keeps these codes clear of the character codes getopt_long also returns, such
// as 'h' and ':'.
enum OptionCode { kExportCode = 1000, kImportCode, kQueryCode };

// The match is exact, so "CSV" is refused; on false the format is left as it was.
bool ParseFormat(std::string_view text, CliFormat& format) {
  if (text == "csv") {
    format = CliFormat::kCsv;
  } else if (text == "vcard") {
    format = CliFormat::kVcard;
  } else {
    return false;
  }
  return true;
}

CommandLine UsageError(std::string reason) {
  CommandLine line;
  line.action = CliAction::kUsageError;
  line.error = std::move(reason);
  return line;
}

}  // namespace

const char* Cli_UsageText() {
  return "usage: telvana                        the interactive phone book\n"
         "       telvana --export=FORMAT FILE   write every entry to FILE (- for standard output)\n"
         "       telvana --import=FORMAT FILE   merge the entries of FILE into the directory\n"
         "       telvana --query=TEXT           entries whose name or e-mail contains TEXT,\n"
         "                                      in the format of a mail reader's address query\n"
         "       telvana -h | --help            this text\n"
         "       telvana -V | --version         the version\n"
         "FORMAT is csv or vcard; files are UTF-8. See telvana(1).\n";
}

// Options are judged in order, so "--export=xml --help" reports the unknown format before help is
// seen.
CommandLine Cli_Parse(int argc, char** argv) {
  static const option kOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {"export", required_argument, nullptr, kExportCode},
      {"import", required_argument, nullptr, kImportCode},
      {"query", required_argument, nullptr, kQueryCode},
      {nullptr, 0, nullptr, 0},
  };
  CommandLine line;
  bool have_action = false;
  opterr = 0;  // the reasons below are ours
  optind = 1;
  for (;;) {
    const int previous = optind;
    // The leading colon makes a missing value come back as ':' instead of '?', which gives it its
    // own message below.
    const int code = getopt_long(argc, argv, ":hV", kOptions, nullptr);
    if (code == -1) break;
    const std::string given = argv[previous < argc ? previous : argc - 1];
    switch (code) {
      case 'h':
        line.action = CliAction::kHelp;
        return line;
      case 'V':
        line.action = CliAction::kVersion;
        return line;
      case kExportCode:
      case kImportCode:
      case kQueryCode: {
        // Repeating the same action is refused as well, as in "--query=a --query=b".
        if (have_action) return UsageError("only one of --export, --import and --query at a time");
        have_action = true;
        if (code == kQueryCode) {
          line.action = CliAction::kQuery;
          line.query = optarg;
        } else {
          line.action = code == kExportCode ? CliAction::kExport : CliAction::kImport;
          if (!ParseFormat(optarg, line.format)) {
            return UsageError("unknown format '" + std::string(optarg) + "' (csv or vcard)");
          }
        }
        break;
      }
      case ':':
        return UsageError("option '" + given + "' needs a value");
      default:
        return UsageError("unknown option '" + given + "'");
    }
  }
  // What is left from optind on are the words that are not options.
  std::vector<std::string> rest(argv + optind, argv + argc);
  if (!have_action) {
    return UsageError(rest.empty() ? "no action given" : "unexpected argument '" + rest[0] + "'");
  }
  const bool needs_file = line.action != CliAction::kQuery;
  if (needs_file && rest.empty()) return UsageError("a FILE is needed");
  // With an export, "a.csv b" leaves two words, 2 > 1, and rest[1], "b", is named; a query allows
  // none, so rest[0] is.
  if (rest.size() > (needs_file ? 1u : 0u)) {
    return UsageError("unexpected argument '" + rest[needs_file ? 1 : 0] + "'");
  }
  if (needs_file) line.file = rest[0];
  return line;
}
