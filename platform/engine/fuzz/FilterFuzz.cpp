// Filter texts on a small table: a text the engine takes must give the same rows through the
// compiled SQL condition that navigation uses as through the direct evaluator, with the exact
// switch both ways. A refused text must leave the filter in force; nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Ace.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Expression.h"
#include "platform/engine/TableDefinition.h"
#include "platform/runtime/RuntimeStartup.h"

namespace {

// Builds the single table that all inputs share and returns its open handle. Any failed create,
// open or write aborts, because a half-filled table would make later comparisons meaningless.
ADSHANDLE OpenFixture() {
  static std::string folder = [] {
    char pattern[] = "/tmp/filter-fuzz-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  // The folder string finishes its initialization before this handler is registered. Exit work
  // runs in reverse order, so the handler still finds the string alive.
  std::atexit([] { std::filesystem::remove_all(folder); });
  ADSHANDLE connection = 0, table = 0;
  // Set before any row is written, as the date texts below put the month first: 12/31/1999 has no
  // other reading.
  AdsSetDateFormat("MM/DD/CCYY");
  if (AdsConnect(folder.c_str(), &connection) != AE_SUCCESS) std::abort();
  TableDefinition d;
  d.AddField("CODE", ADS_STRING, 6)
      .AddField("NAME", ADS_STRING, 10)
      .AddField("AMOUNT", ADS_NUMERIC, 10, 2)
      .AddField("FLAG", ADS_LOGICAL)
      .AddField("HIRED", ADS_DATE)
      .AddField("NOTE", ADS_MEMO)
      .AddField("RATE", ADS_DOUBLE)
      .AddField("QTY", ADS_INTEGER)
      .AddField("START", ADS_TIME)
      .AddField("STAMP", ADS_TIMESTAMP)
      .AddIndex("CODE", "CODE");
  if (EngineCreateTable(connection, "T", d) != AE_SUCCESS) std::abort();
  if (AdsOpenTable(connection, "T", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &table) != AE_SUCCESS) std::abort();
  // The rows sit on edges: codes that differ only in case, an apostrophe, a row of empty texts, a
  // byte above 127, a leap day and the largest 32-bit integer.
  const char* rows[][10] = {
      {"E001", "SMITH", "100.50", "T", "04/05/2001", "first note", "1.5", "3", "08:30", "04/05/2001 08:30:00"},
      {"e001", "smithers", "0", "F", "12/31/1999", "", "0", "0", "", ""},
      {"E002", "O'BRIEN", "-20", "", "", "quoted", "-2.25", "-7", "17:45:10.5", ""},
      {"", "", "", "", "", "", "", "", "", ""},
      {"E010", "Caf\xE9", "99999.99", "F", "02/29/2000", "note", "1e10", "2147483647", "00:00", "02/29/2000 00:00:00"},
  };
  const char* fields[] = {"CODE", "NAME", "AMOUNT", "FLAG", "HIRED", "NOTE", "RATE", "QTY", "START", "STAMP"};
  for (auto& r : rows) {
    AdsAppendRecord(table);
    for (int i = 0; i < 10; ++i)
      AdsSetField(table, fields[i], reinterpret_cast<const UNSIGNED8*>(r[i]), static_cast<UNSIGNED32>(std::strlen(r[i])));
    if (AdsWriteRecord(table) != AE_SUCCESS) std::abort();
  }
  return table;
}

// Collects record numbers under whatever filter is in force. The end test comes before the read,
// so a filter that matches nothing gives an empty list.
std::vector<UNSIGNED32> Walk(ADSHANDLE table) {
  std::vector<UNSIGNED32> rows;
  if (AdsGotoTop(table) != AE_SUCCESS) std::abort();
  for (;;) {
    UNSIGNED16 eof = 0;
    AdsAtEOF(table, &eof);
    if (eof) return rows;
    UNSIGNED32 recno = 0;
    AdsGetRecordNum(table, ADS_IGNOREFILTERS, &recno);
    rows.push_back(recno);
    if (AdsSkip(table, 1) != AE_SUCCESS) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeRuntimeLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ADSHANDLE table = OpenFixture();
  // Must be taken before the first filter is set: it is both the expected result after a refusal
  // and the list of records the evaluator visits.
  static const std::vector<UNSIGNED32> all = Walk(table);
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The filter call gets a C string and the parser the whole std::string, so an embedded zero byte
  // would have the two sides judge different texts.
  if (text.find('\0') != std::string::npos) return 0;
  for (UNSIGNED16 exact : {0, 1}) {
    AdsSetExact22(table, exact);
    if (AdsSetAOF(table, text.c_str(), ADS_RESOLVE_DYNAMIC) != AE_SUCCESS) {
      // Refused: no filter in force.
      if (Walk(table) != all) std::abort();
      return 0;
    }
    const std::vector<UNSIGNED32> throughSql = Walk(table);
    // Dropped before the evaluator goes through the records, and so that the next pass or input
    // starts without a filter.
    AdsClearAOF(table);
    Cursor* cursor = Engine::Instance().CursorOnly(table).cursor;
    auto expression = Expression::Parse(text, cursor->Schema());
    std::vector<UNSIGNED32> evaluated;
    // Visits the records in the order of the unfiltered walk, so the comparison covers order as
    // well as membership. If the walk gave 1 to 5 and the text matches 2 and 4, both lists must be
    // exactly 2, 4.
    for (UNSIGNED32 recno : all) {
      AdsGotoRecord(table, recno);
      if (expression->Matches(cursor->Schema(), cursor->Row(), exact != 0)) evaluated.push_back(recno);
    }
    if (evaluated != throughSql) {
      std::fprintf(stderr, "SQL and evaluator disagree (exact %d) on: %s\nSQL:", exact, text.c_str());
      for (UNSIGNED32 r : throughSql) std::fprintf(stderr, " %u", r);
      std::fprintf(stderr, "\nevaluator:");
      for (UNSIGNED32 r : evaluated) std::fprintf(stderr, " %u", r);
      std::fprintf(stderr, "\n");
      std::abort();
    }
  }
  return 0;
}
