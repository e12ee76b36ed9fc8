// Apart from the unity batches: the spreadsheet server's application class shares its name
// with the window layer's application object.
#include "app/workbooks/ExcelWorkbook.h"

#include <algorithm>

#include "office/DataSetModel.h"
#include "office/Excel.h"
#include "office/InvokeByDispId.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/FloatFormat.h"

namespace {

// The server's range members the generators call late-bound.
constexpr DISPID kNumberFormat = 193;
constexpr DISPID kPageBreak = 255;
constexpr DISPID kColumns = 241;
constexpr DISPID kAutoFit = 237;

}  // namespace

// A server that is already connected is taken as it is, its visibility included; only a connection
// made here is made visible. The server object is not deleted by this class.
TExcelWorkbook::TExcelWorkbook(TOpExcel* excel) : excel_(excel) {
  if (excel_->Connected()) return;
  excel_->SetConnected(true);
  excel_->SetVisible(true);
}

// Without a Finish or Abandon, as when a generator raises half way, the server is still released
// here. The ranges are deleted last, after the disconnection.
TExcelWorkbook::~TExcelWorkbook() {
  if (!done_) Disconnect();
  for (TOpExcelRange* range : ranges_) delete range;
}

// The range stays owned by this object and is deleted in its destructor, so callers must not
// delete it. Sheets count from 0, and an empty name leaves the range unnamed.
TOpExcelRange* TExcelWorkbook::AddRange(int sheet, const String& name) {
  TOpExcelRange* range = excel_->Workbooks()->GetItem(0)->Worksheets()->GetItem(sheet)->Ranges()->Add();
  ranges_.push_back(range);
  if (!name.empty()) range->SetName(name);
  return range;
}

// The address comes first because every later step acts on the cells it selects. Keep leaves the
// font or alignment as it was, whereas Plain actively clears the font attributes.
void TExcelWorkbook::Write(TOpExcelRange* range, const String& address, const String& text, TCellFont font,
                      bool numberFormat, TCellAlign align) {
  range->SetAddress(address);
  switch (font) {
    case TCellFont::Keep: break;
    case TCellFont::Plain: range->SetFontAttributes({}); break;
    case TCellFont::Bold: range->SetFontAttributes({xlfaBold}); break;
    case TCellFont::BoldUnderline: range->SetFontAttributes({xlfaBold, xlfaUnderline}); break;
  }
  if (numberFormat) SetNumberFormat(range);
  if (align != TCellAlign::Keep) SetAlignment(range, align);
  range->SetSimpleText(text);
}

void TExcelWorkbook::SetNumberFormat(TOpExcelRange* range) {
  InvokeByDispId(range->GetRangeInterface().Get(), kNumberFormat, DISPATCH_PROPERTYPUT, varEmpty,
                 {Variant(String("#,##0.00"))});
}

// Anything but Center becomes left alignment, so Keep must be filtered out before the call, as
// Write does.
void TExcelWorkbook::SetAlignment(TOpExcelRange* range, TCellAlign align) {
  range->SetHorizontalAlignment(align == TCellAlign::Center ? xlchaCenter : xlchaLeft);
}

void TExcelWorkbook::FitColumn(TOpExcelRange* range) {
  const Variant columns = InvokeByDispId(range->GetRangeInterface().Get(), kColumns, DISPATCH_PROPERTYGET, varDispatch);
  InvokeByDispId(VarToDispatch(columns).Get(), kAutoFit, DISPATCH_METHOD, varEmpty);
}

void TExcelWorkbook::PutPageBreak(TOpExcelRange* range) {
  InvokeByDispId(range->GetRangeInterface().Get(), kPageBreak, DISPATCH_PROPERTYPUT, varEmpty, {Variant(1)});
}

// Moves the range to the address and leaves it there.
String TExcelWorkbook::CellText(TOpExcelRange* range, const String& address) {
  range->SetAddress(address);
  return range->SimpleText();
}

void TExcelWorkbook::Populate(TOpExcelRange* range, TOpDataSetModel* model, TDataSet* rows) {
  model->SetDataset(rows);
  range->SetOfficeModel(model);
  range->Populate();
}

void TExcelWorkbook::ActivateSheet(int sheet) { excel_->Workbooks()->GetItem(0)->Worksheets()->GetItem(sheet)->Activate(); }

// Names go to the sheets by position, so the workbook needs at least as many sheets as there are
// names.
void TExcelWorkbook::Finish(const std::vector<String>& sheetNames, const String& fileName) {
  TOpExcelWorkbook* book = excel_->Workbooks()->GetItem(0);
  book->Worksheets()->GetItem(0)->Activate();
  for (size_t i = 0; i < sheetNames.size(); ++i)
    book->Worksheets()->GetItem(static_cast<int>(i))->SetName(AnsiToWide(sheetNames[i]));
  book->SaveAs(fileName);
  // Set only after the save: if SaveAs raises, the destructor still disconnects.
  done_ = true;
  excel_->SetConnected(false);
}

void TExcelWorkbook::Abandon() {
  done_ = true;
  Disconnect();
}

// Swallows every exception because the destructor calls it, and an exception leaving a destructor
// would end the program.
void TExcelWorkbook::Disconnect() {
  // Letting go of the server discards its unsaved workbook; a failure to say goodbye leaves
  // nothing to save either.
  try {
    excel_->SetConnected(false);
  } catch (...) {
  }
}

String AmountText(double amount) { return FormatFloat("0.00", amount); }

String InCents(const String& expression) { return "=ROUND(" + expression + ",2)"; }

// Index 0 gives n = 2, column C; index 23 gives Z; index 24 gives n = 26, which yields AA. The
// index must not be below -2.
String CostCentreColumn(Integer index) {
  Integer n = index + 2;  // A is 0
  String letters;
  for (;;) {
    letters.insert(letters.begin(), static_cast<char>('A' + n % 26));
    if (n < 26) break;
    // The 1 is taken off because column letters have no zero digit: 26 / 26 - 1 = 0 puts an A in
    // front, where 1 would give BA.
    n = n / 26 - 1;
  }
  return letters;
}
