// LIKE matching. '%' stands for any run of bytes, the empty one included,
// and a value matches when some choice of runs makes pattern and value equal.
//
// Two positions walk pattern and value. Only the latest '%' seen is ever
// retried: when the bytes after it fail, its run takes one more value byte
// and the rest of the pattern is tried again from there. Giving up the
// earlier '%' loses nothing, because whatever the earlier one could have
// absorbed in addition, the later one can absorb just as well. Each retry
// advances the run's start by one byte, so the work is bounded by value
// length times pattern length: no recursion, and no pattern (thousands of
// '%' included) makes it exponential.

#include <cstring>
#include <string_view>

#include "engine/store/compare.h"

namespace tamrin {

namespace {

bool LikeMatches(std::string_view pattern, std::string_view value) {
  constexpr size_t kNone = std::string_view::npos;
  const size_t plen = pattern.size();
  const size_t vlen = value.size();
  size_t i = 0;
  size_t j = 0;
  size_t wildcard = kNone;  // the latest '%' seen
  size_t run_end = 0;       // where the value resumes after that '%''s run
  while (j < vlen) {
    if (i < plen && pattern[i] == '%') {
      wildcard = i++;
      run_end = j;
    } else if (i < plen && pattern[i] == value[j]) {
      ++i;
      ++j;
    } else if (wildcard != kNone) {
      i = wildcard + 1;
      j = ++run_end;
    } else {
      return false;
    }
  }
  // The value is used up: what is left of the pattern must match nothing.
  while (i < plen && pattern[i] == '%') ++i;
  return i == plen;
}

}  // namespace

int StrgLike(const char* value, const char* pattern) {
  return LikeMatches(std::string_view(pattern, std::strlen(pattern)),
                     std::string_view(value, std::strlen(value)))
             ? 1
             : 0;
}

}  // namespace tamrin
