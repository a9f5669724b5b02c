// LIKE matching. '%' is the only wildcard and the value position is shared
// by every attempt, so the matcher never goes back over bytes that a failed
// attempt consumed: '%issip%' does not match 'mississippi'.
//
// Read as a recursion, each '%' opens a level that retries the rest of the
// pattern at later value positions. A level is only given up when the value
// is used up, and then every level below it gives up as well; so only the
// innermost '%' ever resumes, and one remembered position replaces the
// recursion. That keeps hostile patterns (thousands of '%') off the stack.

#include <cstring>

#include "engine/store/compare.h"

namespace tamrin {

int StrgLikeFrom(std::string_view pattern, std::string_view value, size_t i, size_t& j) {
  const size_t plen = pattern.size();
  const size_t vlen = value.size();
  if (pattern == "%") return 1;

  // The byte at a position, the terminating NUL at the end.
  auto pat = [&](size_t k) { return k < plen ? pattern[k] : '\0'; };

  bool in_wildcard = false;
  size_t wildcard = 0;  // position of the innermost '%' being retried
  for (;;) {
    if (i == plen && j == vlen) return 1;
    while (i < plen && j < vlen && pattern[i] == value[j]) {
      ++i;
      ++j;
    }
    if (i == plen && j == vlen) return 1;
    if (pat(i) == '%') {
      wildcard = i;
      in_wildcard = true;
    } else if (!in_wildcard || j >= vlen) {
      return 0;
    }
    // Skip to the next value byte that can start the rest of the pattern;
    // after a final '%' that is the end of the value.
    const char next = pat(wildcard + 1);
    while (j < vlen && value[j] != next) ++j;
    i = wildcard + 1;
  }
}

int StrgLike(const char* value, const char* pattern) {
  size_t j = 0;
  return StrgLikeFrom(std::string_view(pattern, std::strlen(pattern)),
                      std::string_view(value, std::strlen(value)), 0, j);
}

}  // namespace tamrin
