#include "platform/engine/CipherKeys.h"

#include "platform/engine/EngineError.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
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
//
// After the first round every message hashed is 32 bytes behind a 64-byte pad, so each round is
// exactly two block compressions over a block whose padding never changes: the rounds compress
// that block directly instead of going through the digest's buffering and final padding, which
// cost as much again as the compressions themselves. The key is the same to the bit.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
namespace {

// A 32-byte message behind one 64-byte pad: SHA-256's padding byte and its bit length, 96 * 8.
void PadDigestBlock(unsigned char (&block)[SHA256_CBLOCK]) {
  std::memset(block + SHA256_DIGEST_LENGTH, 0, sizeof block - SHA256_DIGEST_LENGTH);
  block[SHA256_DIGEST_LENGTH] = 0x80;
  block[SHA256_CBLOCK - 2] = (SHA256_CBLOCK + SHA256_DIGEST_LENGTH) * 8 >> 8;
  block[SHA256_CBLOCK - 1] = (SHA256_CBLOCK + SHA256_DIGEST_LENGTH) * 8 & 0xff;
}

// The digest of a state that has taken its last block: its words, most significant byte first.
void StateDigest(const SHA256_CTX& state, unsigned char* out) {
  for (int i = 0; i < 8; ++i) {
    const std::uint32_t word = state.h[i];
    out[4 * i] = static_cast<unsigned char>(word >> 24);
    out[4 * i + 1] = static_cast<unsigned char>(word >> 16);
    out[4 * i + 2] = static_cast<unsigned char>(word >> 8);
    out[4 * i + 3] = static_cast<unsigned char>(word);
  }
}

}  // namespace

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

  // `message` holds a round's 32-byte input in its first half and leaves with its output there.
  unsigned char message[SHA256_CBLOCK];
  SHA256_CTX context;
  std::string key;
  key.reserve(length);
  for (std::uint32_t index = 1; key.size() < length; ++index) {
    const unsigned char counter[4] = {static_cast<unsigned char>(index >> 24), static_cast<unsigned char>(index >> 16),
                                      static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
    // The first round's message is the salt and the block's number, of any length.
    context = inner;
    SHA256_Update(&context, Bytes(salt), salt.size());
    SHA256_Update(&context, counter, sizeof counter);
    SHA256_Final(message, &context);
    PadDigestBlock(message);
    context = outer;
    SHA256_Transform(&context, message);
    StateDigest(context, message);
    unsigned char t[SHA256_DIGEST_LENGTH];
    std::memcpy(t, message, sizeof t);
    for (int round = 1; round < iterations; ++round) {
      context = inner;
      SHA256_Transform(&context, message);
      StateDigest(context, message);
      context = outer;
      SHA256_Transform(&context, message);
      StateDigest(context, message);
      for (std::size_t i = 0; i < sizeof t; ++i) t[i] ^= message[i];
    }
    key.append(reinterpret_cast<const char*>(t), std::min(sizeof t, length - key.size()));
    OPENSSL_cleanse(t, sizeof t);
  }
  OPENSSL_cleanse(message, sizeof message);
  OPENSSL_cleanse(&context, sizeof context);
  OPENSSL_cleanse(&inner, sizeof inner);
  OPENSSL_cleanse(&outer, sizeof outer);
  return key;
}
#pragma GCC diagnostic pop

namespace {

// The keys derived in this process, by salt, iteration count and password: held apart, never as
// one joined text (a salt ending in digits joined to a count could name another file's entry),
// and wiped when the process ends.
class DerivedKeys {
 public:
  ~DerivedKeys() {
    for (auto& [entry, key] : keys_) {
      Wipe(entry.password);
      Wipe(key);
    }
  }

  std::string Key(const std::string& password, const std::string& salt, int iterations) {
    if (iterations < 1) RaiseEngineError(AE_STORAGE, "The key of a password could not be derived.");
    std::lock_guard lock(mutex_);
    Entry entry{salt, iterations, password};
    auto found = keys_.find(entry);
    if (found == keys_.end()) {
      found = keys_.emplace(std::move(entry), Pbkdf2Sha256(password, salt, iterations, kCipherKeyBytes)).first;
    }
    Wipe(entry.password);
    return found->second;
  }

 private:
  struct Entry {
    std::string salt;
    int iterations = 0;
    mutable std::string password;  // mutable only to be wiped
    bool operator<(const Entry& other) const {
      return std::tie(salt, iterations, password) < std::tie(other.salt, other.iterations, other.password);
    }
  };
  // Over the whole buffer: a string moved from may still hold its characters past its length.
  static void Wipe(std::string& text) {
    text.resize(text.capacity());
    OPENSSL_cleanse(text.data(), text.size());
  }

  std::mutex mutex_;
  std::map<Entry, std::string> keys_;
};

}  // namespace

std::string DeriveCipherKey(const std::string& password, const std::string& salt, int iterations) {
  static DerivedKeys keys;
  return keys.Key(password, salt, iterations);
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
  std::string text;
  text.reserve(2 * key.size() + 3);
  text += "x'";
  for (unsigned char c : key) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  text += '\'';
  return text;
}

void WipeText(std::string& text) {
  text.resize(text.capacity());
  OPENSSL_cleanse(text.data(), text.size());
  text.clear();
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
