// Key building through the engine's SQL key function: a key description (first line) and values
// of every SQLite kind. A key it builds has the length its description gives, and a descending
// key is the ascending one inverted; nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sqlcipher/sqlite3.h>

#include "platform/engine/KeyBuilder.h"
#include "platform/engine/SqlFunctions.h"
#include "platform/runtime/RuntimeStartup.h"

namespace {

// Opened on first use and kept for the whole process, with the engine's functions registered so
// that ads_key resolves when a statement is prepared.
sqlite3* Database() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    if (sqlite3_open(":memory:", &d) != SQLITE_OK || RegisterEngineFunctions(d) != SQLITE_OK) std::abort();
    return d;
  }();
  return db;
}

// Runs ads_key(spec, values...) and answers whether it built a key.
bool Key(const std::string& spec, const std::uint8_t* data, std::size_t size, int count, std::string& key) {
  // One placeholder for the description and one for each value: a count of 2 gives "SELECT
  // ads_key(?,?,?)".
  std::string sql = "SELECT ads_key(?";
  for (int i = 0; i < count; ++i) sql += ",?";
  sql += ")";
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(Database(), sql.c_str(), -1, &s, nullptr) != SQLITE_OK) std::abort();
  sqlite3_bind_text(s, 1, spec.data(), static_cast<int>(spec.size()), SQLITE_TRANSIENT);
  std::size_t at = 0;
  // Each value takes a kind byte, a length byte and then that many bytes. The bytes 8, 3, 'a',
  // 'b', 'c' bind the text "abc", since 8 % 5 is 3. Once the input runs out, the remaining values
  // are bound as NULL.
  for (int i = 0; i < count; ++i) {
    const int p = i + 2;
    const std::uint8_t kind = at < size ? data[at++] % 5 : 0;
    std::size_t length = at < size ? data[at++] : 0;
    // Cut to what is left, so the pointer and the length stay within the input.
    length = std::min(length, size - at);
    const auto* bytes = reinterpret_cast<const char*>(data + at);
    at += length;
    switch (kind) {
      case 0: sqlite3_bind_null(s, p); break;
      case 1: {
        std::int64_t v = 0;
        // At most eight bytes are copied; with fewer, the rest of the value stays zero.
        std::memcpy(&v, bytes, std::min<std::size_t>(length, 8));
        sqlite3_bind_int64(s, p, v);
        break;
      }
      case 2: {
        double v = 0;
        std::memcpy(&v, bytes, std::min<std::size_t>(length, 8));
        sqlite3_bind_double(s, p, v);
        break;
      }
      case 3: sqlite3_bind_text(s, p, bytes, static_cast<int>(length), SQLITE_TRANSIENT); break;
      default: sqlite3_bind_blob(s, p, bytes, static_cast<int>(length), SQLITE_TRANSIENT); break;
    }
  }
  bool built = false;
  // Only a blob counts as a key. An SQL error or a result of another type answers false and leaves
  // the caller's string untouched.
  if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_BLOB) {
    // Copied out before the finalize below, which frees the memory SQLite returned.
    key.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)), static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    built = true;
  }
  sqlite3_finalize(s);
  return built;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeRuntimeLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* newline = static_cast<const std::uint8_t*>(std::memchr(data, '\n', size));
  if (newline == nullptr || size > 4096) return 0;
  std::string spec(reinterpret_cast<const char*>(data), static_cast<std::size_t>(newline - data));
  // The parser reads the description as a C string, so a zero byte would cut it short there only.
  // It must not be empty because its first character is replaced further down.
  if (spec.find('\0') != std::string::npos || spec.empty()) return 0;
  const std::uint8_t* values = newline + 1;
  const std::size_t valuesSize = size - static_cast<std::size_t>(values - data);
  // The byte after the newline gives 0 to 8 values: 20 gives 2. It is then skipped when the values
  // are passed on; with nothing after the newline there is no byte to skip.
  const int count = valuesSize > 0 ? values[0] % 9 : 0;
  std::string key;
  const bool built = Key(spec, values + (valuesSize > 0), valuesSize - (valuesSize > 0), count, key);
  KeySpec parsed;
  if (!built) return 0;
  if (!KeySpec::Parse(spec.c_str(), parsed)) std::abort();  // a key from a description it cannot read
  std::size_t length = 0;
  for (const KeySegmentSpec& seg : parsed.segments) length += KeySegmentLength(seg.type, seg.length);
  if (key.size() != length) std::abort();
  // Switches the direction letter at the front and builds again from the same values. The whole
  // key must come out inverted, not just its first segment.
  spec[0] = spec[0] == 'A' ? 'D' : 'A';
  std::string other;
  if (!Key(spec, values + (valuesSize > 0), valuesSize - (valuesSize > 0), count, other)) std::abort();
  KeyBuilder::Invert(other);
  if (other != key) std::abort();
  return 0;
}
