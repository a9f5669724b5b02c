/*
 * Judges includes and library links against fixed tables of layers and targets. CheckIncludes
 * turns the file's path and each included name into layers with LayerOf, while CheckLinks finds
 * layers by target name; both put the pair to MayUse and collect a Finding for each refusal. The
 * text comes from the caller and nothing is read from disk here. Apart from the constant tables no
 * state is kept between calls.
 */
#include "tools/layer_check/layer_rules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>

namespace layers {

namespace {

struct Layer {
  // Doubles as the folder: LayerOf adds the slash and matches it against the start of a path.
  std::string_view name;
  // The layers it may use besides itself, the whole chain down.
  std::vector<std::string_view> uses;
};

// Built on the first call and constant from then on, so the pointers FindLayer returns stay valid.
// Names are compared as text and must be spelled alike in both columns.
const std::vector<Layer>& Layers() {
  static const std::vector<Layer> kLayers = {
      {"platform", {}},
      {"common", {"platform"}},
      {"wire", {"common", "platform"}},
      {"exchange", {"common", "platform"}},
      {"engine/store", {"engine", "wire", "common", "platform"}},
      {"engine/query", {"engine/store", "engine", "wire", "common", "platform"}},
      {"engine/entry", {"engine/query", "engine/store", "engine", "wire", "common", "platform"}},
      {"engine", {"wire", "common", "platform"}},
      {"sqlfront/parser", {"wire", "common", "platform"}},
      {"sqlfront/transport", {"sqlfront/parser", "engine", "wire", "common", "platform"}},
      {"client", {"sqlfront/transport", "sqlfront/parser", "engine", "wire", "common", "platform"}},
      {"tables",
       {"client", "sqlfront/transport", "sqlfront/parser", "engine", "wire", "common", "platform"}},
      {"app",
       {"exchange", "tables", "client", "sqlfront/transport", "sqlfront/parser", "engine", "wire",
        "common", "platform"}},
      {"tools",
       {"app", "exchange", "tables", "client", "sqlfront/transport", "sqlfront/parser", "engine",
        "wire", "common", "platform"}},
  };
  return kLayers;
}

// Folders whose files may include anything.
constexpr std::array<std::string_view, 3> kFreeFolders = {"tests/", "bench/", "fuzz/"};

// The project's libraries by target name, for the link check.
struct Library {
  std::string_view target;
  std::string_view layer;  // where its code lives
  // What linking it stands for: the engine library is the engine's public
  // face to its users, though its own code is the entry layer.
  std::string_view linked_as;
};
// Only tamrin_engine has two different layers. When tamrin_transport links it, the question is
// whether sqlfront/transport may use "engine", which is allowed; "engine/entry" would be refused.
constexpr std::array<Library, 12> kLibraries = {{
    {"telvana_platform", "platform", "platform"},
    {"telvana_common", "common", "common"},
    {"tamrin_wire", "wire", "wire"},
    {"telvana_exchange", "exchange", "exchange"},
    {"tamrin_engine_store", "engine/store", "engine/store"},
    {"tamrin_engine_query", "engine/query", "engine/query"},
    {"tamrin_engine", "engine/entry", "engine"},
    {"tamrin_parser", "sqlfront/parser", "sqlfront/parser"},
    {"tamrin_transport", "sqlfront/transport", "sqlfront/transport"},
    {"telvana_client", "client", "client"},
    {"telvana_tables", "tables", "tables"},
    {"telvana_app", "app", "app"},
}};

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr stops at the end of a shorter text, which then simply does not match.
  return text.substr(0, prefix.size()) == prefix;
}

const Layer* FindLayer(std::string_view name) {
  for (const Layer& layer : Layers())
    if (layer.name == name) return &layer;
  return nullptr;
}

const Library* FindLibrary(std::string_view target) {
  for (const Library& library : kLibraries)
    if (library.target == target) return &library;
  return nullptr;
}

struct Include {
  // Points into the checked text, so it must not outlive it.
  std::string_view name;
  bool quoted;  // "name" rather than <name>
};

// The name of an include directive on the line, if it is one.
std::optional<Include> IncludeOn(std::string_view line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string_view::npos || line[i] != '#') return std::nullopt;
  i = line.find_first_not_of(" \t", i + 1);
  // Only the start of the word is tested. A longer one such as include_next falls out below,
  // because a quote or angle bracket has to follow the seven letters and any blanks.
  if (i == std::string_view::npos || !StartsWith(line.substr(i), "include")) return std::nullopt;
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string_view::npos || (line[i] != '"' && line[i] != '<')) return std::nullopt;
  const bool quoted = line[i] == '"';
  size_t end = line.find(quoted ? '"' : '>', i + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return Include{line.substr(i + 1, end - i - 1), quoted};
}

// Empty lines are kept, so index plus one is the line number: "a\n\nb" gives "a", "" and "b". A
// line feed at the very end adds no further line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::optional<std::string> LayerOf(std::string_view path) {
  for (std::string_view folder : kFreeFolders)
    if (StartsWith(path, folder)) return std::string("free");
  // engine/engine.h and any other file directly in engine/ is the public
  // face; the engine's folders are checked first.
  const Layer* best = nullptr;
  // The longest match wins whatever the table order: engine/store/x.h fits both "engine" and
  // "engine/store" and belongs to the latter.
  for (const Layer& layer : Layers()) {
    std::string folder = std::string(layer.name) + "/";
    if (StartsWith(path, folder) && (!best || layer.name.size() > best->name.size())) best = &layer;
  }
  if (!best) return std::nullopt;
  return std::string(best->name);
}

bool MayUse(std::string_view from, std::string_view to) {
  // "free" passes only as the user. As the target it is in no layer's list, so a layer is refused
  // it.
  if (from == "free" || from == to) return true;
  const Layer* layer = FindLayer(from);
  // Only the layer's own list is searched, without following the lists of the layers in it; a
  // lower layer left out there is refused. An unknown layer may use nothing but itself.
  return layer && std::find(layer->uses.begin(), layer->uses.end(), to) != layer->uses.end();
}

std::vector<Finding> CheckIncludes(const std::string& path, std::string_view text) {
  std::vector<Finding> findings;
  std::optional<std::string> from = LayerOf(path);
  if (!from) {
    findings.push_back(
        {path, 1, "folder has no place in the layering (add it to the layer table)"});
    return findings;
  }
  if (*from == "free") return findings;
  std::vector<std::string_view> lines = Lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::optional<Include> include = IncludeOn(lines[i]);
    if (!include) continue;
    const std::string_view name = include->name;
    const int line = static_cast<int>(i) + 1;
    // The name is looked up as written, so "lexer.h" without its folder has no layer and is
    // reported, while <vector> is skipped.
    std::optional<std::string> to = LayerOf(name);
    // A system header; a header of ours in angle brackets is checked all the same.
    if (!include->quoted && !to) continue;
    if (!to || *to == "free") {
      findings.push_back({path, line,
                          "include \"" + std::string(name) +
                              "\" is not addressed from the repository root to a library folder"});
      continue;
    }
    if (!MayUse(*from, *to)) {
      // For the public face the header's name is shown, as "engine" alone would read like the
      // whole folder.
      std::string shown = *to == "engine" ? std::string(name) : *to;
      findings.push_back({path, line,
                          "include \"" + std::string(name) + "\" crosses the layering: " + *from +
                              " may not use " + shown});
    }
  }
  return findings;
}

std::vector<Finding> CheckLinks(const std::string& path, std::string_view text) {
  std::vector<Finding> findings;
  std::optional<std::string> folder_layer = LayerOf(path);
  // A folder without a layer is still checked, because the verdict rests on target names, not on
  // the path.
  if (folder_layer && *folder_layer == "free") return findings;
  std::vector<std::string_view> lines = Lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    size_t at = line.find("target_link_libraries(");
    if (at == std::string_view::npos) continue;
    // The call's words up to its closing parenthesis, over several lines.
    std::string call;
    for (size_t j = i; j < lines.size(); ++j) {
      // 22 is the length of "target_link_libraries(", so the first part starts with the target.
      std::string_view part = j == i ? lines[j].substr(at + 22) : lines[j];
      size_t close = part.find(')');
      call.append(part.substr(0, close));
      // Lines drops the line feeds; the blank keeps words of neighbouring lines apart.
      call.push_back(' ');
      if (close != std::string_view::npos) break;
    }
    std::istringstream words(call);
    std::string target;
    words >> target;
    const Library* from = FindLibrary(target);
    if (!from) continue;  // a program: it may link what it needs
    std::string word;
    while (words >> word) {
      // Keywords such as PRIVATE and libraries outside the table give null and are passed over.
      const Library* to = FindLibrary(word);
      if (to && !MayUse(from->layer, to->linked_as))
        findings.push_back({path, static_cast<int>(i) + 1,
                            "library " + target + " (" + std::string(from->layer) +
                                ") may not link " + word + " (" + std::string(to->linked_as) +
                                ")"});
    }
  }
  return findings;
}

std::string Format(const Finding& finding) {
  return finding.path + ":" + std::to_string(finding.line) + ": " + finding.message;
}

}  // namespace layers
