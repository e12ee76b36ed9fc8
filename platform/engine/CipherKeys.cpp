#include "platform/engine/CipherKeys.h"

#include "platform/engine/EngineError.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <utility>

namespace detail {

namespace {

constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

unsigned char* Bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }
const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

// PBKDF2 with HMAC-SHA-256: the inner and outer pads are hashed once, and each round resumes from
// copies of those two states, kept on the stack. The library's keyed-hash contexts allocate on
// every copy, tens of thousands of times per key, which made one key cost seconds under a checked
// allocator; its low-level digest calls, marked as old, are the ones that do not.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::string Pbkdf2Sha256(const std::string& password, const std::string& salt, int iterations, std::size_t length) {
  unsigned char block[SHA256_CBLOCK] = {};
  if (password.size() > sizeof block) {
    SHA256(Bytes(password), password.size(), block);
  } else {
    std::memcpy(block, password.data(), password.size());
  }
  SHA256_CTX inner, outer;
  unsigned char pad[SHA256_CBLOCK];
  SHA256_Init(&inner);
  for (std::size_t i = 0; i < sizeof pad; ++i) pad[i] = block[i] ^ 0x36;
  SHA256_Update(&inner, pad, sizeof pad);
  SHA256_Init(&outer);
  for (std::size_t i = 0; i < sizeof pad; ++i) pad[i] = block[i] ^ 0x5c;
  SHA256_Update(&outer, pad, sizeof pad);
  OPENSSL_cleanse(block, sizeof block);
  OPENSSL_cleanse(pad, sizeof pad);

  // HMAC of `size` bytes at `in` into `out` (32 bytes; may be `in`).
  auto mac = [&](const unsigned char* in, std::size_t size, const unsigned char* more, std::size_t moreSize,
                 unsigned char* out) {
    SHA256_CTX context = inner;
    SHA256_Update(&context, in, size);
    if (moreSize) SHA256_Update(&context, more, moreSize);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_Final(digest, &context);
    context = outer;
    SHA256_Update(&context, digest, sizeof digest);
    SHA256_Final(out, &context);
    OPENSSL_cleanse(&context, sizeof context);
  };

  std::string key;
  key.reserve(length);
  for (std::uint32_t index = 1; key.size() < length; ++index) {
    const unsigned char counter[4] = {static_cast<unsigned char>(index >> 24), static_cast<unsigned char>(index >> 16),
                                      static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
    unsigned char u[SHA256_DIGEST_LENGTH], t[SHA256_DIGEST_LENGTH];
    mac(Bytes(salt), salt.size(), counter, sizeof counter, u);
    std::memcpy(t, u, sizeof t);
    for (int round = 1; round < iterations; ++round) {
      mac(u, sizeof u, nullptr, 0, u);
      for (std::size_t i = 0; i < sizeof t; ++i) t[i] ^= u[i];
    }
    key.append(reinterpret_cast<const char*>(t), std::min(sizeof t, length - key.size()));
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
  }
  OPENSSL_cleanse(&inner, sizeof inner);
  OPENSSL_cleanse(&outer, sizeof outer);
  return key;
}
#pragma GCC diagnostic pop

std::string DeriveCipherKey(const std::string& password, const std::string& salt, int iterations) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::string>, std::string> cache;
  std::lock_guard lock(mutex);
  auto entry = std::make_pair(salt + std::to_string(iterations), password);
  auto it = cache.find(entry);
  if (it != cache.end()) return it->second;
  if (iterations < 1) RaiseEngineError(AE_STORAGE, "The key of a password could not be derived.");
  std::string key = Pbkdf2Sha256(password, salt, iterations, kCipherKeyBytes);
  cache.emplace(std::move(entry), key);
  return key;
}

std::string CipherVerifier(const std::string& key) {
  static const std::string text = "table key check";
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), Bytes(text), text.size(), mac, &length);
  return std::string(reinterpret_cast<char*>(mac), length);
}

bool SameBytes(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string RawKeyText(const std::string& key) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text = "x'";
  for (unsigned char c : key) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text + "'";
}

std::string RandomBytes(int count) {
  std::string bytes(static_cast<std::size_t>(count), '\0');
  if (RAND_bytes(Bytes(bytes), count) != 1) RaiseEngineError(AE_STORAGE, "No random bytes are available.");
  return bytes;
}

std::string SealBytes(const std::string& key, const std::string& plain) {
  std::string sealed = RandomBytes(kNonceBytes);
  sealed.resize(kNonceBytes + plain.size() + kTagBytes);
  CipherContext context(EVP_CIPHER_CTX_new());
  int length = 0, tail = 0;
  if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(sealed)) != 1 ||
      EVP_EncryptUpdate(context.get(), Bytes(sealed) + kNonceBytes, &length, Bytes(plain),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), Bytes(sealed) + kNonceBytes + length, &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes,
                          Bytes(sealed) + kNonceBytes + plain.size()) != 1)
    RaiseEngineError(AE_STORAGE, "Encryption failed.");
  return sealed;
}

bool OpenSealed(const std::string& key, const std::string& sealed, std::string& plain) {
  if (sealed.size() < kNonceBytes + kTagBytes || key.size() != kCipherKeyBytes) return false;
  const std::size_t bodyLength = sealed.size() - kNonceBytes - kTagBytes;
  std::string body(bodyLength, '\0');
  std::string tag = sealed.substr(kNonceBytes + bodyLength);
  CipherContext context(EVP_CIPHER_CTX_new());
  int length = 0, tail = 0;
  if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(sealed)) != 1 ||
      EVP_DecryptUpdate(context.get(), Bytes(body), &length, Bytes(sealed) + kNonceBytes,
                        static_cast<int>(bodyLength)) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, Bytes(tag)) != 1 ||
      EVP_DecryptFinal_ex(context.get(), Bytes(body) + length, &tail) != 1)
    return false;
  plain = std::move(body);
  return true;
}

}  // namespace detail
