// Keys for encrypted tables and dictionaries: PBKDF2-HMAC-SHA256 of a password and a per-file
// salt, derived once per (salt, round count, password) in the process and cached, because the
// derivation is deliberately slow and tables are opened often; the cache is wiped at exit. Every
// other copy of a key or of its text is wiped before its memory is let go (WipeText). Also
// the small sealing helpers the dictionary uses to keep table passwords under its master key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace detail {

constexpr int kCipherKeyBytes = 32;
constexpr int kCipherSaltBytes = 16;
constexpr int kCipherIterations = 64000;
// The most rounds a file's key description may ask for: a file made by hand asking for more would
// hold the program up at every password check.
constexpr std::int64_t kMostCipherIterations = 1000000;

// PBKDF2-HMAC-SHA256, `length` bytes.
std::string Pbkdf2Sha256(const std::string& password, const std::string& salt, int iterations, std::size_t length);
// The key of a password for a salt (cached; raw bytes).
std::string DeriveCipherKey(const std::string& password, const std::string& salt, int iterations);
// What a file keeps to recognise the right key without storing it.
std::string CipherVerifier(const std::string& key);
bool SameBytes(const std::string& a, const std::string& b);
// The raw-key text SQLCipher takes in ATTACH ... KEY, so it does no derivation of its own. Made
// in one allocation, so no copy of it is left behind by a growing buffer.
std::string RawKeyText(const std::string& key);
// Overwrites the whole buffer of a string that held a key or its text (a string keeps what it
// held past its length) and leaves it empty, its buffer kept: a later assignment that fits
// leaves no other copy behind.
void WipeText(std::string& text);
// Wipes a string of key material when the scope ends, however it ends.
class WipedAtScopeEnd {
 public:
  explicit WipedAtScopeEnd(std::string& text) : text_(text) {}
  ~WipedAtScopeEnd() { WipeText(text_); }
  WipedAtScopeEnd(const WipedAtScopeEnd&) = delete;
  WipedAtScopeEnd& operator=(const WipedAtScopeEnd&) = delete;

 private:
  std::string& text_;
};
std::string RandomBytes(int count);
// Authenticated encryption (AES-256-GCM): nonce, cipher text and tag together.
std::string SealBytes(const std::string& key, const std::string& plain);
// False when the key is wrong or the bytes were changed.
bool OpenSealed(const std::string& key, const std::string& sealed, std::string& plain);

}  // namespace detail
