// layer-check ROOT: reads the includes of every C++ file and the links of
// every CMake file of the source tree at ROOT and prints each one that
// crosses the layering, as "path:line: message". Status 0 when there is
// none, 1 when there are findings, 2 on a usage or read error. Build
// directories (any folder with a CMakeCache.txt) and hidden folders are
// passed over.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/layer_check/layer_rules.h"

namespace fs = std::filesystem;

namespace {

bool IsSource(const fs::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".cpp" || extension == ".h";
}

bool ReadWhole(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: layer-check ROOT\n", stderr);
    return 2;
  }
  const fs::path root = argv[1];
  std::error_code error;
  std::vector<fs::path> files;
  fs::recursive_directory_iterator it(root, error), end;
  if (error) {
    std::fprintf(stderr, "layer-check: cannot read %s: %s\n", argv[1], error.message().c_str());
    return 2;
  }
  for (; it != end; it.increment(error)) {
    if (error) {
      std::fprintf(stderr, "layer-check: %s\n", error.message().c_str());
      return 2;
    }
    const fs::path& path = it->path();
    if (it->is_directory()) {
      if (path.filename().string().front() == '.' || fs::exists(path / "CMakeCache.txt"))
        it.disable_recursion_pending();
      continue;
    }
    if (IsSource(path) || path.filename() == "CMakeLists.txt") files.push_back(path);
  }
  // In a stable order, so that runs compare.
  std::sort(files.begin(), files.end());

  int findings = 0;
  for (const fs::path& path : files) {
    std::string text;
    if (!ReadWhole(path, text)) {
      std::fprintf(stderr, "layer-check: cannot read %s\n", path.c_str());
      return 2;
    }
    const std::string relative = fs::relative(path, root).generic_string();
    if (relative == "CMakeLists.txt") continue;  // the root adds the folders
    const std::vector<layers::Finding> found = path.filename() == "CMakeLists.txt"
                                                   ? layers::CheckLinks(relative, text)
                                                   : layers::CheckIncludes(relative, text);
    for (const layers::Finding& finding : found) {
      std::printf("%s\n", layers::Format(finding).c_str());
      ++findings;
    }
  }
  if (findings > 0) {
    std::printf("layer-check: %d include(s) or link(s) cross the layering\n", findings);
    return 1;
  }
  return 0;
}
