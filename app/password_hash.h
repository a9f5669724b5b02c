#pragma once
// The stored form of the directory's password: a salted one-way hash, never
// the password itself.
//
// Argon2id (interactive limits) over the typed password with a fresh random
// salt of 16 bytes; the text is the version prefix "1$" followed by the salt
// and the first 8 bytes of the hash in URL-safe Base64 without padding:
// 34 printable characters, none of them ' " or \, so the text fits the
// PASSWORD column and needs no escaping.

#include <string>
#include <string_view>

inline constexpr std::string_view kPasswordHashPrefix = "1$";

// The hash text of the password; empty when the hash could not be made
// (the crypto library did not start or memory ran out).
std::string Password_Hash(std::string_view password);

// 1 when the stored text (trailing blanks aside) is a hash of this password. Texts of another
// version or a damaged text never verify. The hashes are compared in
// constant time.
[[nodiscard]] int Password_Verify(std::string_view password, std::string_view stored);

// Overwrites all the memory of a text that held a password (beyond its end
// too) and empties it.
void Password_Wipe(std::string& text);
