// Filter texts compiled against a fixed three-field table: every blob's header agrees with its
// contents, and applied to the table the filter either shows the rows it passes (the record count
// agreeing with a walk) or is refused with nothing installed. Only the conversion error may raise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "controls/foundation/ControlsFoundationStartup.h"
#include "controls/foundation/FilterCompiler.h"
#include "platform/dbtables/Table.h"
#include "platform/engine/Ace.h"
#include "platform/engine/TableDefinition.h"
#include "platform/gui/Application.h"
#include "platform/runtime/Exceptions.h"

namespace {

UNSIGNED16 Get16(const std::vector<Byte>& blob, size_t at) {
  // Copied rather than read through a cast pointer, since the bytes need not be aligned for a
  // 16-bit value. The caller must see to it that at + 1 lies inside the blob.
  UNSIGNED16 value;
  std::memcpy(&value, &blob[at], 2);
  return value;
}

std::string MakeFolder() {
  // A writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/filter-compile-fuzz-XXXXXX";
  std::string folder = mkdtemp(pattern);
  ADSHANDLE connection = 0, raw = 0;
  // Has to come before the rows are written, as their DAY texts are in this format.
  AdsSetDateFormat("MM/DD/CCYY");
  if (AdsConnect(folder.c_str(), &connection) != AE_SUCCESS) std::abort();
  TableDefinition d;
  d.AddField("NAME", ADS_STRING, 10).AddField("AMOUNT", ADS_DOUBLE).AddField("DAY", ADS_DATE);
  if (EngineCreateTable(connection, "T", d) != AE_SUCCESS) std::abort();
  if (AdsOpenTable(connection, "T", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &raw) != AE_SUCCESS) std::abort();
  // Names that differ only in case, a row of empty values, a byte above 127, a negative and an
  // exponent number, a leap day and a date in year 1.
  const char* rows[][3] = {{"SMITH", "100.5", "04/05/2001"}, {"smith", "-2.25", "12/31/1999"},
                           {"", "", ""}, {"Caf\xE9", "1e10", "02/29/2000"}, {"A B", "0", "01/01/0001"}};
  const char* fields[] = {"NAME", "AMOUNT", "DAY"};
  for (auto& row : rows) {
    AdsAppendRecord(raw);
    for (int i = 0; i < 3; ++i)
      AdsSetField(raw, fields[i], reinterpret_cast<const UNSIGNED8*>(row[i]), static_cast<UNSIGNED32>(std::strlen(row[i])));
    if (AdsWriteRecord(raw) != AE_SUCCESS) std::abort();
  }
  AdsCloseTable(raw);
  AdsDisconnect(connection);
  return folder;
}

struct Fixture {
  Fixture() : folder(MakeFolder()), responder([](TModalRequest&) {}) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // no window is shown, but none may need a display
    table.SetDatabaseName(folder);
    table.SetTableName("T");
    table.Open();
  }
  ~Fixture() {
    // The table is closed before the folder that holds its files is removed.
    table.Close();
    std::filesystem::remove_all(folder);
  }
  std::string folder;
  TModalResponderScope responder;  // the field warning is answered at once
  TTable table;
};

Integer Walk(TTable& table) {
  Integer rows = 0;
  for (table.First(); !table.Eof(); table.Next()) ++rows;
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeControlsFoundationLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and kept for all later ones, which is why each input has to leave the
  // table unfiltered.
  static Fixture fixture;
  // Counted before any filter is installed, so it is the full number of rows, 5.
  static const Integer all = Walk(fixture.table);
  if (size > 4096) return 0;
  const String text(reinterpret_cast<const char*>(data), size);
  TTable& table = fixture.table;

  std::vector<Byte> blob;
  try {
    blob = CompileFilterExpression(text, table);
  } catch (const EConvertError&) {
    return 0;
  }
  if (!blob.empty()) {
    // The checks below tie the 16-bit words of the header to each other: the one at 2 is the
    // blob's whole size, hence the limit of 65535, and the one at 8 is 10 + 14 * count. With a
    // count of 2 it must be 38, and the blob must be at least that long.
    const size_t count = Get16(blob, 4);
    if (blob.size() > 65535 || Get16(blob, 0) != 1 || Get16(blob, 2) != blob.size() || count == 0 ||
        Get16(blob, 6) != 10 || Get16(blob, 8) != 10 + 14 * count || 10 + 14 * count > blob.size())
      __builtin_trap();
  }

  TFilterHandle handle = 0;
  bool applied = false;
  try {
    applied = ApplyFilterText(text, table, handle, false);
  } catch (const EConvertError&) {
    __builtin_trap();  // the compile above converted every constant already
  }
  const Integer shown = Walk(table);
  if (applied) {
    // An applied filter leaves a handle exactly when the text was not empty.
    if (text.empty() != (handle == 0) || table.RecordCount() != shown || shown > all) __builtin_trap();
    if (text.empty() && shown != all) __builtin_trap();
  } else {
    if (handle != 0 || shown != all) __builtin_trap();
  }
  // A text that compiles to nothing must be refused, unless it is empty.
  if (blob.empty() && !text.empty() && applied) __builtin_trap();
  // The empty text takes the filter off again. The handle is local to this call, so a filter left
  // installed would reach the next input with nothing to remove it by, and its counts would no
  // longer start from all rows.
  ApplyFilterText("", table, handle, false);
  return 0;
}
