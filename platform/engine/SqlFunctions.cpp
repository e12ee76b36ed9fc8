// ads_key builds raw keys from stored values; ads_text, ads_jdn, ads_ms and ads_ts give fields
// the values the filter language sees; ads_fn and ads_cmp run its functions and text comparisons.
#include "platform/engine/SqlFunctions.h"

#include "platform/engine/CommitStepVfs.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/EngineText.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Strings.h"
#include "platform/engine/Expression.h"
#include "platform/engine/ExpressionFunctions.h"
#include "platform/engine/FolderVfs.h"
#include "platform/engine/KeyBuilder.h"
#include "platform/engine/RecordImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

// The functions trust nothing about their arguments: SQL that reaches them by another way than
// the engine's own statements must get an error, never a crash.
namespace {

std::string_view ValueText(sqlite3_value* v) {
  const unsigned char* t = sqlite3_value_text(v);
  return t ? std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(v)))
           : std::string_view();
}

// SQLite drops a function's auxiliary data when an INSERT statement is reset, so every row
// would parse the key description again; parsed descriptions are kept per thread instead.
// Found by the text as SQLite hands it over, so a row's keys make no copies of it.
struct SpecTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

const KeySpec* CachedSpec(std::string_view text) {
  thread_local std::unordered_map<std::string, std::unique_ptr<KeySpec>, SpecTextHash, std::equal_to<>> specs;
  auto it = specs.find(text);
  if (it != specs.end()) return it->second.get();
  auto spec = std::make_unique<KeySpec>();
  const std::string owned(text);
  if (!KeySpec::Parse(owned.c_str(), *spec)) return nullptr;
  if (specs.size() > 256) specs.clear();
  return specs.emplace(owned, std::move(spec)).first->second.get();
}

void AdsKey(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc < 1 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
    sqlite3_result_error(ctx, "ads_key: malformed key description", -1);
    return;
  }
  const KeySpec* spec = CachedSpec(ValueText(argv[0]));
  if (spec == nullptr || static_cast<int>(spec->segments.size()) != argc - 1) {
    sqlite3_result_error(ctx, "ads_key: malformed key description", -1);
    return;
  }
  unsigned char image[ADS_MAX_KEY_LENGTH + 8];
  // Every row written builds a key per index: the buffer is the thread's, kept from call to call.
  thread_local std::string key;
  key.clear();
  key.reserve(ADS_MAX_KEY_LENGTH);
  for (std::size_t i = 0; i < spec->segments.size(); ++i) {
    const KeySegmentSpec& seg = spec->segments[i];
    FieldDef f;
    f.type = seg.type;
    f.length = seg.length;
    f.decimals = seg.decimals;
    if (f.length > ADS_MAX_KEY_LENGTH) {
      sqlite3_result_error(ctx, "ads_key: segment too long", -1);
      return;
    }
    RecordImage::FromSql(f, CellFromValue(argv[i + 1]), image, nullptr);
    KeyBuilder::AppendSegment(key, seg.type, seg.length, image, spec->caseInsensitive);
  }
  if (spec->descending) KeyBuilder::Invert(key);
  sqlite3_result_blob(ctx, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

void ResultText(sqlite3_context* ctx, const std::string& bytes) {
  sqlite3_result_blob(ctx, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// ads_text(column, width): the column's text in code-page bytes, blank-padded to width (0: as is).
void AdsText(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // No field is wider than this; a larger width is no column's.
  const int width = std::clamp(sqlite3_value_int(argv[1]), 0, 65535);
  std::string text;
  int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_TEXT)
    text = Utf8ToAnsi(std::string(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                   static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
  else if (type == SQLITE_BLOB)
    text.assign(static_cast<const char*>(sqlite3_value_blob(argv[0])), static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
  else if (type != SQLITE_NULL)
    text = ValueText(argv[0]);
  if (width > 0 && static_cast<int>(text.size()) < width) text.append(static_cast<std::size_t>(width) - text.size(), ' ');
  ResultText(ctx, text);
}

void AdsJulian(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::int32_t julian = 0;
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && !detail::ParseIsoDate(ValueText(argv[0]), julian)) julian = 0;
  else if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) julian = sqlite3_value_int(argv[0]);
  sqlite3_result_int(ctx, julian);
}

void AdsMilliseconds(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::int32_t ms = 0;
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && !detail::ParseIsoTime(ValueText(argv[0]), ms)) ms = 0;
  sqlite3_result_int(ctx, ms);
}

void AdsTimestamp(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::int32_t julian = 0, ms = 0;
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && !detail::ParseIsoTimestamp(ValueText(argv[0]), julian, ms))
    julian = ms = 0;
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(julian) * 86400000 + ms);
}

ExprType TypeOfLetter(char c) {
  switch (c) {
    case 'T': return ExprType::Text;
    case 'D': return ExprType::Date;
    case 'I': return ExprType::Time;
    case 'S': return ExprType::Timestamp;
    case 'L': return ExprType::Logical;
  }
  return ExprType::Number;
}

ExprValue ValueOf(sqlite3_value* v, ExprType type) {
  if (type == ExprType::Text) {
    if (sqlite3_value_type(v) == SQLITE_BLOB)
      return ExprValue::OfText(std::string(static_cast<const char*>(sqlite3_value_blob(v)),
                                           static_cast<std::size_t>(sqlite3_value_bytes(v))));
    return ExprValue::OfText(std::string(ValueText(v)));
  }
  if (type == ExprType::Logical) return ExprValue::OfLogical(sqlite3_value_double(v) != 0);
  return ExprValue::OfNumber(sqlite3_value_double(v), type);
}

void ResultValue(sqlite3_context* ctx, const ExprValue& v) {
  if (v.type == ExprType::Text) ResultText(ctx, v.text);
  else if (v.type == ExprType::Logical) sqlite3_result_int(ctx, v.logical ? 1 : 0);
  else sqlite3_result_double(ctx, v.number);
}

// ads_fn('NAME:argument type letters', arguments...)
void AdsFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string_view signature = argc >= 1 && sqlite3_value_type(argv[0]) == SQLITE_TEXT ? ValueText(argv[0]) : "";
  std::size_t colon = signature.rfind(':');
  if (colon == std::string_view::npos || signature.size() - colon - 1 != static_cast<std::size_t>(argc - 1)) {
    sqlite3_result_error(ctx, "ads_fn: malformed call", -1);
    return;
  }
  const std::string name(signature.substr(0, colon));
  std::vector<ExprType> types;
  for (std::size_t i = colon + 1; i < signature.size(); ++i) types.push_back(TypeOfLetter(signature[i]));
  ExprType result;
  if (!ExpressionFunctions::ResultType(name, types, result)) {
    sqlite3_result_error(ctx, "ads_fn: unknown function or wrong arguments", -1);
    return;
  }
  try {
    std::vector<ExprValue> args;
    for (int i = 1; i < argc; ++i) args.push_back(ValueOf(argv[i], types[static_cast<std::size_t>(i - 1)]));
    ResultValue(ctx, ExpressionFunctions::Call(name, args));
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

// The value SQL assigns to a field, converted as the field's column would store it: text that is a
// number becomes that number for the numeric kinds ('i' whole, 'n' numeric, 'r' real), as the
// column's checks run before the column's own conversion and would see the text. What is no number
// stays as it is, for the checks to refuse. Two checks the stored checks lack are made here: a
// numeric field's number must fit its width once written out ("n<length>,<decimals>", as the
// record writer demands), and a raw field ('b') holds bytes only, never a number; either would
// pass the stored check and then read back as nothing.
void AdsStored(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_value* v = argv[0];
  const std::string_view kind = ValueText(argv[1]);
  auto refuse = [&] {
    sqlite3_result_error(ctx, ("ads column value " + std::string(ValueText(argv[2]))).c_str(), -1);
  };
  int type = sqlite3_value_type(v);
  if (kind == "b") {
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return refuse();
    return sqlite3_result_value(ctx, v);
  }
  if (type == SQLITE_TEXT) type = sqlite3_value_numeric_type(v);
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return sqlite3_result_value(ctx, v);
  if (kind.size() > 1 && kind[0] == 'n') {
    const std::string width(kind.substr(1));
    const std::size_t comma = width.find(',');
    const auto length = static_cast<UNSIGNED32>(std::strtoul(width.c_str(), nullptr, 10));
    const auto decimals =
        static_cast<UNSIGNED16>(comma == std::string::npos ? 0 : std::strtoul(width.c_str() + comma + 1, nullptr, 10));
    std::string out(length + 1, ' ');
    if (length == 0 || !RecordImage::FormatNumeric(sqlite3_value_double(v), length, decimals, out.data()))
      return refuse();
  }
  if (type == SQLITE_FLOAT) {
    const double d = sqlite3_value_double(v);
    // A whole number written with a fraction or exponent is stored whole, as the column would.
    if (kind != "r" && d >= -9.2e18 && d <= 9.2e18 && d == std::floor(d))
      return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    return sqlite3_result_double(ctx, d);
  }
  if (kind == "r") return sqlite3_result_double(ctx, sqlite3_value_double(v));
  sqlite3_result_int64(ctx, sqlite3_value_int64(v));
}

void AdsCompare(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::string op(ValueText(argv[0]));
  ExprValue a = ValueOf(argv[1], ExprType::Text), b = ValueOf(argv[2], ExprType::Text);
  sqlite3_result_int(ctx, ExpressionFunctions::CompareText(op, a.text, b.text, sqlite3_value_int(argv[3]) != 0) ? 1 : 0);
}

// UPPER and UCASE: letters of the code page folded, not ASCII alone, so a search without case
// finds "Émile" for "émile". The answer is text, as SQLite's own UPPER gives, for a blob too.
void UpperFold(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string bytes = type == SQLITE_BLOB ? std::string(static_cast<const char*>(sqlite3_value_blob(argv[0])),
                                                        static_cast<std::size_t>(sqlite3_value_bytes(argv[0])))
                                          : std::string(ValueText(argv[0]));
  bytes = AnsiUpperCase(bytes);
  sqlite3_result_text(ctx, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

}  // namespace

int RegisterEngineFunctions(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  struct Entry {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
  };
  static const Entry entries[] = {
      {"ads_key", -1, AdsKey},       {"ads_text", 2, AdsText},  {"ads_jdn", 1, AdsJulian},
      {"ads_ms", 1, AdsMilliseconds}, {"ads_ts", 1, AdsTimestamp}, {"ads_fn", -1, AdsFunction},
      {"ads_cmp", 4, AdsCompare},    {"UPPER", 1, UpperFold},   {"UCASE", 1, UpperFold},
      {"ads_stored", 3, AdsStored},
  };
  for (const Entry& e : entries) {
    int rc = sqlite3_create_function_v2(db, e.name, e.args, flags, nullptr, e.fn, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

namespace {

struct Refusal {
  std::string function;
};

// SQLite asks for every function a statement calls, with the trigger or view the call comes from.
int RefuseEngineFunctions(void* data, int action, const char*, const char* function, const char*,
                          const char* inside) {
  if (action != SQLITE_FUNCTION || function == nullptr || inside != nullptr) return SQLITE_OK;
  if (sqlite3_strnicmp(function, "ads_", 4) != 0) return SQLITE_OK;
  // The rewriter's own wrapper of assigned values; a user's call of it is refused by the rewriter.
  if (sqlite3_stricmp(function, kStoredValueFunction) == 0) return SQLITE_OK;
  auto* refusal = static_cast<Refusal*>(data);
  if (refusal->function.empty()) refusal->function = function;
  return SQLITE_DENY;
}

}  // namespace

int PrepareUserSql(sqlite3* db, const std::string& sql, sqlite3_stmt** statement) {
  Refusal refusal;
  sqlite3_set_authorizer(db, RefuseEngineFunctions, &refusal);
  const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), statement, nullptr);
  sqlite3_set_authorizer(db, nullptr, nullptr);
  if (!refusal.function.empty()) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
    RaiseEngineError(AE_SQL_ERROR, "no such function: " + refusal.function + ".");
  }
  return rc;
}

namespace {

void ConfigureSqliteOnce() {
  // Once, before SQLite starts: a handle takes page-cache memory a page at a time as it reads,
  // rather than a block of twenty pages at its first read. A process holds dozens of handles (each
  // table, each statement and what it attaches, each result), most of which read a few pages, and
  // every page of memory first touched costs the process a page fault.
  // Nor does it count its memory: the count takes a process-wide lock at every allocation and
  // release, and nothing here reads it.
  static const int configured =
      sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) | sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  static_cast<void>(configured);
}

}  // namespace

int OpenEngineDatabase(const char* name, sqlite3** db, int flags, const char* vfs) {
  ConfigureSqliteOnce();
  // Every file SQLite opens goes through the engine's layer, or the tests' layer over it.
  if (vfs == nullptr) vfs = commitstepvfs::EveryStepVfsName();
  if (vfs == nullptr) vfs = foldervfs::Name();
  return sqlite3_open_v2(name, db, flags, vfs);
}

int ReadFileStart(const std::string& path, unsigned char* into, int size) {
  ConfigureSqliteOnce();
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  if (vfs == nullptr) return -1;
  // SQLite keeps the name while the file is open.
  std::string full(static_cast<std::size_t>(vfs->mxPathname) + 1, '\0');
  if (vfs->xFullPathname(vfs, path.c_str(), vfs->mxPathname + 1, full.data()) != SQLITE_OK) return -1;
  std::unique_ptr<std::max_align_t[]> storage(
      new std::max_align_t[(static_cast<std::size_t>(vfs->szOsFile) + sizeof(std::max_align_t) - 1) /
                           sizeof(std::max_align_t)]());
  auto* file = reinterpret_cast<sqlite3_file*>(storage.get());
  int opened = 0;
  if (vfs->xOpen(vfs, full.c_str(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &opened) != SQLITE_OK) {
    if (file->pMethods != nullptr) file->pMethods->xClose(file);
    return -1;
  }
  sqlite3_int64 length = 0;
  int got = -1;
  if (file->pMethods->xFileSize(file, &length) == SQLITE_OK) {
    got = static_cast<int>(std::min<sqlite3_int64>(length, size));
    // A short read fills the rest with zeros; only what the file holds counts.
    const int rc = got > 0 ? file->pMethods->xRead(file, into, got, 0) : SQLITE_OK;
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) got = -1;
  }
  file->pMethods->xClose(file);
  return got;
}
