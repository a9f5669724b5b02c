/*
 * Builds a fixed-length identifier by redrawing each rejected character in place, so exclusions
 * never shorten it or leave a gap.
 */
#include "tables/random_id.h"

#include <string_view>

#include "client/random.h"

namespace {

constexpr std::string_view kNeverInIds = "%'\\;@\",/";

}  // namespace

void Gen_RandomId(char* id) {
  for (int i = 0; i < kRandomIdLength; ++i) {
    int c;
    do {
      c = irand(32, 127);
    } while (kNeverInIds.find(static_cast<char>(c)) != std::string_view::npos);
    id[i] = static_cast<char>(c);
  }
  id[kRandomIdLength] = '\0';
}
