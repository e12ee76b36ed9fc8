// The key derivation of encrypted tables against published PBKDF2-HMAC-SHA256 answers and against
// the crypto library's own derivation over passwords around the hash block's size.
#include "platform/engine/CipherKeys.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace {

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

TEST(CipherKeys, Pbkdf2MatchesPublishedAnswers) {
  struct Case {
    const char* password;
    const char* salt;
    int iterations;
    std::size_t length;
    const char* hex;
  };
  const Case cases[] = {
      {"passwd", "salt", 1, 64,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000, 64,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
      // A password longer than the hash block is hashed first.
      {"PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP", "pepper", 3, 20,
       "4dea9c8c69c9af406ca717ae86785335e1a8b796"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(Hex(detail::Pbkdf2Sha256(c.password, c.salt, c.iterations, c.length)), c.hex);
  }
}

// Passwords and salts around the hash block's size (the salt and the block number are hashed
// together, and 55 and 56 bytes are where SHA-256's padding takes a second block), one to a few
// rounds, and keys of one or more blocks.
TEST(CipherKeys, Pbkdf2AgreesWithTheCryptoLibrary) {
  const std::string randomSalt = detail::RandomBytes(detail::kCipherSaltBytes);
  for (std::size_t saltSize : {std::size_t{0}, std::size_t{1}, std::size_t{16}, std::size_t{51}, std::size_t{52},
                               std::size_t{59}, std::size_t{60}, std::size_t{64}, std::size_t{130}}) {
    const std::string salt = saltSize == 16 ? randomSalt : std::string(saltSize, static_cast<char>('S' + saltSize % 7));
    for (std::size_t passwordSize : {0, 1, 63, 64, 65, 200}) {
      const std::string password(passwordSize, static_cast<char>('a' + passwordSize % 26));
      for (int iterations : {1, 2, 17}) {
        for (std::size_t length : {1, 32, 33, 64, 100}) {
          SCOPED_TRACE(std::to_string(saltSize) + " " + std::to_string(passwordSize) + " " + std::to_string(iterations) +
                       " " + std::to_string(length));
          std::string expected(length, '\0');
          ASSERT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                      reinterpret_cast<const unsigned char*>(salt.data()),
                                      static_cast<int>(salt.size()), iterations, EVP_sha256(),
                                      static_cast<int>(length), reinterpret_cast<unsigned char*>(expected.data())),
                    1);
          EXPECT_EQ(Hex(detail::Pbkdf2Sha256(password, salt, iterations, length)), Hex(expected));
        }
      }
    }
  }
}

TEST(CipherKeys, TableKeysAreCachedAndIterationCountsKeptApart) {
  const std::string salt = detail::RandomBytes(detail::kCipherSaltBytes);
  const std::string key = detail::DeriveCipherKey("PLUTO7305", salt, 1000);
  EXPECT_EQ(key.size(), static_cast<std::size_t>(detail::kCipherKeyBytes));
  EXPECT_EQ(key, detail::DeriveCipherKey("PLUTO7305", salt, 1000));
  EXPECT_EQ(key, detail::Pbkdf2Sha256("PLUTO7305", salt, 1000, detail::kCipherKeyBytes));
  EXPECT_NE(key, detail::DeriveCipherKey("PLUTO7305", salt, 1001));
  EXPECT_NE(key, detail::DeriveCipherKey("PLUTO7306", salt, 1000));
}

// Each cached key belongs to one salt, one count and one password: entries whose salt and count
// (or salt and password) would read the same written one after the other are still apart, and
// each answers the derivation of its own.
TEST(CipherKeys, CachedKeysNeverAnswerForAnotherSaltCountOrPassword) {
  struct Use {
    const char* password;
    const char* salt;
    int iterations;
  };
  const Use uses[] = {
      {"PW", "s1", 2}, {"PW", "s", 12}, {"PW", "s12", 1}, {"PWs", "1", 2}, {"P", "Ws1", 2}, {"PW", "s1", 3},
  };
  for (const Use& a : uses) {
    SCOPED_TRACE(std::string(a.password) + "|" + a.salt + "|" + std::to_string(a.iterations));
    const std::string key = detail::DeriveCipherKey(a.password, a.salt, a.iterations);
    EXPECT_EQ(Hex(key), Hex(detail::Pbkdf2Sha256(a.password, a.salt, a.iterations, detail::kCipherKeyBytes)));
    for (const Use& b : uses)
      if (&a != &b) {
        EXPECT_NE(Hex(key), Hex(detail::DeriveCipherKey(b.password, b.salt, b.iterations)));
      }
  }
  EXPECT_THROW(detail::DeriveCipherKey("PW", "s", 0), std::exception);
}

}  // namespace
