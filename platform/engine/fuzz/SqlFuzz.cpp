// SQL statements through the engine on two small tables: rewritten, prepared and stepped, with
// any result walked and read. Errors are fine; crashes, leaks and sanitizer findings are not.
// Statements that may change the tables run on a fresh copy of them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/Ace.h"
#include "platform/runtime/RuntimeStartup.h"

namespace {

namespace fs = std::filesystem;

// The pristine folder is filled once by the constructor and afterwards only copied from. Once that
// is done, the connection and statement belong to the work folder, where the inputs run.
struct Fixture {
  std::string pristine, folder;
  ADSHANDLE connection = 0, statement = 0;

  Fixture() {
    char pattern[] = "/tmp/sql-fuzz-XXXXXX";
    const std::string root = mkdtemp(pattern);
    pristine = root + "/pristine";
    folder = root + "/work";
    fs::create_directories(pristine);
    Connect(pristine);
    const char* setup[] = {
        "CREATE TABLE EMP (CODE CHAR(6), NAME CHAR(20), HIRED DATE, RATE CURDOUBLE(15,2), QTY INTEGER, OK LOGICAL,"
        " NOTE MEMO, AT TIMESTAMP)",
        "CREATE INDEX CODE ON EMP (CODE)",
        "CREATE TABLE PAY (CODE CHAR(6), PERIOD CHAR(6), AMOUNT NUMERIC(12,2))",
        "INSERT INTO EMP (CODE, NAME, HIRED, RATE, QTY, OK, NOTE) VALUES('E1', 'Alpha', '2001-04-05', 10.5, 3, TRUE, 'note')",
        "INSERT INTO EMP (CODE, NAME) VALUES('E2', 'Beta')",
        "INSERT INTO PAY VALUES('E1', '200301', 100)",
        "INSERT INTO PAY VALUES('E1', '200302', -5.25)",
        "INSERT INTO PAY VALUES('E2', '200301', 0)",
    };
    for (const char* sql : setup) {
      ADSHANDLE cursor = 0;
      // The fixed statements have to succeed, so a failure prints the engine's error text and
      // stops the process.
      if (AdsExecuteSQLDirect(statement, sql, &cursor) != AE_SUCCESS) {
        UNSIGNED32 code = 0;
        char text[600] = {};
        UNSIGNED16 length = sizeof text;
        AdsGetLastError(&code, text, &length);
        std::fprintf(stderr, "fixture statement failed: %s\n%s\n", sql, text);
        std::abort();
      }
    }
    // The pristine tables are closed before they are copied; Restore then opens the first working
    // copy.
    Disconnect();
    Restore();
    // Registered before the fixture is whole, so it runs after the fixture is gone: keep the path.
    static char removed[256];
    std::snprintf(removed, sizeof removed, "%s", root.c_str());
    std::atexit([] { fs::remove_all(removed); });
  }

  static Fixture& Instance() {
    static Fixture fixture;
    return fixture;
  }

  void Connect(const std::string& where) {
    if (AdsConnect(where.c_str(), &connection) != AE_SUCCESS || AdsCreateSQLStatement(connection, &statement) != AE_SUCCESS)
      std::abort();
  }
  // The statement goes first, as it was created on the connection.
  void Disconnect() {
    AdsCloseSQLStatement(statement);
    AdsDisconnect(connection);
  }
  // Call it with nothing connected, since it replaces the folder and overwrites both handles. The
  // old folder must go first because this copy does not overwrite existing files. On the first
  // call there is none, and removing a missing folder is no error.
  void Restore() {
    fs::remove_all(folder);
    fs::copy(pristine, folder, fs::copy_options::recursive);
    Connect(folder);
  }
};

// Takes over the cursor and closes it at the end, whichever way the loop stops. Field read errors
// are ignored, as an error is an acceptable outcome here.
void ReadAll(ADSHANDLE cursor) {
  UNSIGNED16 fields = 0;
  AdsGetNumFields(cursor, &fields);
  AdsGotoTop(cursor);
  // The cap bounds the time spent on a statement whose joins multiply the rows.
  for (int rows = 0; rows < 1000; ++rows) {
    UNSIGNED16 eof = 1;
    if (AdsAtEOF(cursor, &eof) != AE_SUCCESS || eof) break;
    // Field numbers start at 1, so the last one equals the count.
    for (UNSIGNED16 f = 1; f <= fields; ++f) {
      UNSIGNED8 buffer[512];
      UNSIGNED32 length = sizeof buffer;
      AdsGetField(cursor, AdsFieldRef(f), buffer, &length, 0);
    }
    if (AdsSkip(cursor, 1) != AE_SUCCESS) break;
  }
  AdsCloseTable(cursor);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeRuntimeLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& fixture = Fixture::Instance();
  if (size > 4096) return 0;
  const std::string sql(reinterpret_cast<const char*>(data), size);
  if (sql.find('\0') != std::string::npos) return 0;
  std::size_t first = sql.find_first_not_of(" \t\r\n");
  // Only an all-upper or all-lower SELECT after leading blanks counts as reading. "Select", a
  // leading comment or blank text falls on the other side, which merely costs a fresh copy. The
  // length test comes first, so a shorter text is not compared.
  const bool reads = first != std::string::npos && sql.size() - first >= 6 &&
                     (sql.compare(first, 6, "SELECT") == 0 || sql.compare(first, 6, "select") == 0);
  ADSHANDLE cursor = 0;
  // The cursor starts at 0, so a statement that succeeds without handing one back is not read.
  if (AdsExecuteSQLDirect(fixture.statement, sql.c_str(), &cursor) == AE_SUCCESS && cursor != 0) ReadAll(cursor);
  // Done whether or not the statement succeeded, so the next input does not depend on what this
  // one left behind. ReadAll has already closed its cursor by now, before the connection goes.
  if (!reads) {
    fixture.Disconnect();
    fixture.Restore();
  }
  return 0;
}
