/*
 * Turns each .csv file directly inside the source's workbooks folder into a one-sheet .xlsx of the
 * same stem. Every field goes through ReadCellInput under fixed ISO date settings, and the values
 * and implied formats it yields fill an in-memory WorkbookModel, which is written out once all
 * rows are in. A CSV that cannot be opened, or a field ReadCellInput refuses, raises Exception
 * before that workbook is written, while workbooks written earlier in the run stay.
 */
#include "tools/samplegen/SampleWorkbooks.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "platform/automation/CellInput.h"
#include "platform/automation/ServerModel.h"
#include "platform/automation/WorkbookWriter.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Exceptions.h"
#include "tools/samplegen/CsvText.h"

namespace fs = std::filesystem;

namespace {

// The texts' dates are ISO, whatever the machine's settings.
TFormatSettings IsoDates() {
  TFormatSettings settings;
  settings.DateSeparator = '-';
  settings.ShortDateFormat = "yyyy-MM-dd";
  settings.DecimalSeparator = '.';
  settings.ThousandSeparator = ',';
  return settings;
}

void WriteWorkbook(const fs::path& csv, const fs::path& file) {
  std::ifstream in(csv, std::ios::binary);
  if (!in) throw Exception("Cannot read " + csv.string());
  const std::vector<CsvRow> rows = ParseCsv({std::istreambuf_iterator<char>(in), {}}, csv.filename().string());
  WorkbookModel book;
  book.name = file.filename().string();
  auto sheet = std::make_unique<SheetModel>();
  sheet->name = "Sheet1";
  // Taken before the move below: moving the unique_ptr hands over ownership but leaves the
  // SheetModel at its address, so the pointer stays valid.
  book.activeSheet = sheet.get();
  book.sheets.push_back(std::move(sheet));
  SheetCells& cells = book.activeSheet->data;
  const TFormatSettings settings = IsoDates();
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      CellInput input;
      if (!ReadCellInput(AnsiToWide(rows[r][c]), false, settings, input))
        throw Exception(csv.string() + ": cell too long on line " + std::to_string(r + 1));
      // Input that gives no value never reaches Touch, so its cell is not created.
      if (input.kind != CellInput::Kind::Value) continue;
      // Sheet rows and columns count from 1: the CSV's first row, its headings, lands in row 1.
      Cell& cell = cells.Touch(static_cast<int>(r) + 1, static_cast<int>(c) + 1);
      cell.value = input.value;
      if (input.impliedDateBuiltin || !input.impliedFormat.empty()) {
        CellFormat format;
        format.numberFormat = input.impliedDateBuiltin ? String() : input.impliedFormat;
        format.dateBuiltin = input.impliedDateBuiltin;
        cell.format = book.formats.Intern(format);
      }
    }
  }
  WriteWorkbookFile(book, "sample company", file.string());
}

}  // namespace

void WriteSampleWorkbooks(const fs::path& sourceFolder, const fs::path& folder) {
  const fs::path books = sourceFolder / "workbooks";
  if (!fs::is_directory(books)) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(books))
    if (entry.is_regular_file() && entry.path().extension() == ".csv")
      WriteWorkbook(entry.path(), folder / (entry.path().stem().string() + ".xlsx"));
}
