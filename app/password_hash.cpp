#include "app/password_hash.h"

#include <sodium.h>

#include <array>
#include <cstring>

#include "client/text_tools.h"

namespace {

constexpr size_t kSaltBytes = crypto_pwhash_SALTBYTES;  // 16
constexpr size_t kKeptHashBytes = 8;
// Argon2id gives at least this many bytes; the first kKeptHashBytes are kept.
constexpr size_t kHashBytes = crypto_pwhash_BYTES_MIN;
constexpr size_t kPackedBytes = kSaltBytes + kKeptHashBytes;  // 24: 32 Base64 characters
constexpr int kBase64 = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

using Packed = std::array<unsigned char, kPackedBytes>;

static_assert(kSaltBytes == 16 && kHashBytes >= kKeptHashBytes);
static_assert(kPackedBytes % 3 == 0, "Base64 without leftover bits");

// The static is set by the first call alone, so a failed start is not tried again. sodium_init
// gives 1 when the library is already running, which counts as ready.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The kept part of the hash of the password with this salt.
bool HashWithSalt(std::string_view password, const unsigned char* salt, unsigned char* kept) {
  std::array<unsigned char, kHashBytes> hash{};
  bool ok = crypto_pwhash(hash.data(), hash.size(), password.data(), password.size(), salt,
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                          crypto_pwhash_ALG_ARGON2ID13) == 0;
  if (ok) std::memcpy(kept, hash.data(), kKeptHashBytes);
  // Wiped on failure too, so the full hash does not stay on the stack.
  sodium_memzero(hash.data(), hash.size());
  return ok;
}

}  // namespace

std::string Password_Hash(std::string_view password) {
  if (!SodiumReady()) return {};
  Packed packed{};
  randombytes_buf(packed.data(), kSaltBytes);
  if (!HashWithSalt(password, packed.data(), packed.data() + kSaltBytes)) return {};
  char text[sodium_base64_ENCODED_LEN(kPackedBytes, kBase64)];
  sodium_bin2base64(text, sizeof text, packed.data(), packed.size(), kBase64);
  return std::string(kPasswordHashPrefix) + text;
}

int Password_Verify(std::string_view password, std::string_view stored) {
  // The column gives the text padded with blanks, which Base64 never holds.
  stored = STR_WithoutTrailingBlanks(stored);
  if (!SodiumReady() || !stored.starts_with(kPasswordHashPrefix)) return 0;
  std::string_view encoded = stored.substr(kPasswordHashPrefix.size());
  // The macro counts the closing zero, hence the - 1: 24 bytes make exactly 32 characters.
  if (encoded.size() != sodium_base64_ENCODED_LEN(kPackedBytes, kBase64) - 1) return 0;
  Packed packed{};
  size_t decoded = 0;
  if (sodium_base642bin(packed.data(), packed.size(), encoded.data(), encoded.size(), nullptr,
                        &decoded, nullptr, kBase64) != 0 ||
      decoded != kPackedBytes)
    return 0;
  std::array<unsigned char, kKeptHashBytes> computed{};
  if (!HashWithSalt(password, packed.data(), computed.data())) return 0;
  return sodium_memcmp(computed.data(), packed.data() + kSaltBytes, kKeptHashBytes) == 0 ? 1 : 0;
}

void Password_Wipe(std::string& text) {
  // The whole block the text owns: an earlier, longer text may have left
  // bytes beyond the current end.
  text.resize(text.capacity());
  sodium_memzero(text.data(), text.size());
  text.clear();
}
