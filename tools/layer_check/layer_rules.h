#pragma once
// The layering of the tree as data, and the check of one file's includes and
// one CMake file's links against it. Calls go one way:
//
//   app -> tables -> client -> sqlfront/transport -> engine/engine.h
//   sqlfront/transport -> sqlfront/parser
//   engine/entry -> engine/query -> engine/store
//   wire (used by tables, client, sqlfront and the engine) -> common
//   exchange (used by app) -> common
//   common -> platform
//
// A layer may use every layer below it, never one above or beside it.
// Outside engine/ the engine is only engine/engine.h. tests/, bench/ and
// fuzz/ may include anything. The rules are kept here, in one table, so that
// a new folder or arrow is one line and the checker names a file and line
// for every include that crosses an arrow the wrong way.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

// What a path of the tree belongs to: a layer name such as "engine/store",
// "engine" for the engine's public header, "free" for tests/, bench/ and
// fuzz/, or nothing for a path outside every known folder.
std::optional<std::string> LayerOf(std::string_view path);

// True when code of layer `from` may include or link layer `to`.
[[nodiscard]] bool MayUse(std::string_view from, std::string_view to);

struct Finding {
  std::string path;
  int line = 0;
  std::string message;
};

// The findings of one source file (path relative to the repository root)
// with its text: quoted includes that cross an arrow the wrong way, that are
// not addressed from the repository root, and files of a folder that has no
// place in the layering.
std::vector<Finding> CheckIncludes(const std::string& path, std::string_view text);

// The findings of one CMake file: target_link_libraries of a project
// library whose layer may not use the layer of a library it links.
std::vector<Finding> CheckLinks(const std::string& path, std::string_view text);

// "path:line: message".
std::string Format(const Finding& finding);

}  // namespace layers
