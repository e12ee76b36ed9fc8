// The dot-matrix writer: control codes at the start, each page's grid of text lines, a form
// feed after each page, the port closed at the end.
#include "report/export/PRNFormat.h"

#include <algorithm>
#include <cmath>

#include "report/export/ExportRoutines.h"

namespace {

const String kEsc(1, '\x1B');

Integer CharsPerInch(TPRNCharSpacing spacing) {
  switch (spacing) {
    case cs12CPI: return 12;
    case cs15CPI: return 15;
    case csCondensed: return 17;
    default: return 10;
  }
}

// A position in page units on the grid of `perInch` cells to the inch.
Integer GridIndex(Integer microns, Integer perInch) {
  return static_cast<Integer>(std::trunc(MicronsToInches(microns) * perInch));
}

// Whether the item is written as its wrapped lines: a memo or a wrapping text that has them
// (one without them still shows its text, on one line).
bool WritesWrappedLines(TReportTextItem& item) {
  return (item.IsMemo || item.WordWrap) && item.WrappedText()->Count() > 0;
}
Integer LineCount(TReportTextItem& item) { return WritesWrappedLines(item) ? item.WrappedText()->Count() : 1; }

}  // namespace

void TPRNFormat::WriteString(const String& Bytes) {
  const String oem = TextToOem(Bytes);
  if (!ToPort) {
    inherited::WriteString(oem);
    return;
  }
  try {
    Write(*portFile_, oem);
    Flush(*portFile_);
  } catch (const EInOutError& e) {
    RaisePortError(e);
  }
}

void TPRNFormat::RaisePortError(const EInOutError& error) const {
  throw EInOutError(String(error.what()) + ": printer port " + options_->Port, error.ErrorCode);
}

void TPRNFormat::SendControl(const String& Codes) {
  if (options_->PrinterType != ptNone) WriteString(Codes);
}

void TPRNFormat::StyleCodes(TFont& Font, String& OnCodes, String& OffCodes) const {
  OnCodes.clear();
  OffCodes.clear();
  if (options_->PrinterType == ptNone) return;
  const TFontStyles style = Font.Style();
  if (style.Contains(fsBold)) {
    OnCodes += kEsc + "E";
    OffCodes += kEsc + "F";
  }
  if (style.Contains(fsItalic)) {
    OnCodes += kEsc + "4";
    OffCodes += kEsc + "5";
  }
  if (style.Contains(fsUnderline)) {
    OnCodes += kEsc + "-" + '\x01';
    OffCodes += kEsc + "-" + '\0';
  }
}

void TPRNFormat::BeginDocument() {
  ToPort = FileName.empty();
  inherited::BeginDocument();
  options_->AssignFrom(GlobalOptions()->PRN());
  ItemsToExport = options_->ItemsToExport;
  if (ToPort) {
    portFile_ = std::make_unique<TextFile>();
    try {
      AssignFile(*portFile_, options_->Port);
      Rewrite(*portFile_);
    } catch (const EInOutError& e) {
      portFile_.reset();
      RaisePortError(e);
    }
  }
  SendControl(kEsc + "@");
  switch (options_->CharsPerInch) {
    case cs12CPI: SendControl(kEsc + "M"); break;
    case cs15CPI: SendControl(kEsc + "g"); break;
    case csCondensed: SendControl(String(1, '\x0F')); break;
    default: SendControl(kEsc + "P"); break;
  }
  SendControl(kEsc + (options_->LinesPerInch == ls8LPI ? "0" : "2"));
}

void TPRNFormat::EndPage() {
  inherited::EndPage();
  if (!options_->ContinousPaper) SendControl("\f");
}

void TPRNFormat::EndDocument() {
  if (portFile_) {
    std::unique_ptr<TextFile> port = std::move(portFile_);
    try {
      CloseFile(*port);
    } catch (const EInOutError& e) {
      inherited::EndDocument();
      RaisePortError(e);
    }
  }
  inherited::EndDocument();
}

void TPRNFormat::AbandonDocument() {
  portFile_.reset();  // closed without raising
  inherited::AbandonDocument();
}

void TPRNFormat::WriteItems(TReportItemList& List) {
  const Integer cpi = CharsPerInch(options_->CharsPerInch);
  const Integer lpi = options_->LinesPerInch == ls8LPI ? 8 : 6;
  struct Placed {
    TReportTextItem* Item;
    Integer FirstRow, Column, Lines;
  };
  std::vector<Placed> texts;
  Integer lastRow = 0;
  for (int i = 0; i < List.Count(); ++i) {
    if (List.Item(i)->Kind != rkText) continue;
    auto& item = static_cast<TReportTextItem&>(*List.Item(i));
    const Placed placed{&item, GridIndex(item.Top, lpi), GridIndex(item.Left + item.TextOffset, cpi), LineCount(item)};
    // A memo's lines below its box are written too, not lost.
    lastRow = std::max({lastRow, GridIndex(item.Top + item.Height, lpi), placed.FirstRow + placed.Lines - 1});
    texts.push_back(placed);
  }
  // Each row's texts by column, in list order within a column.
  std::stable_sort(texts.begin(), texts.end(), [](const Placed& a, const Placed& b) { return a.Column < b.Column; });
  std::vector<std::vector<const Placed*>> rows(static_cast<std::size_t>(lastRow) + 1);
  for (const Placed& placed : texts)
    for (Integer line = 0; line < placed.Lines; ++line) {
      const Integer row = placed.FirstRow + line;
      if (row >= 0 && row <= lastRow) rows[static_cast<std::size_t>(row)].push_back(&placed);
    }

  String on, off;
  for (Integer p = 0; p <= lastRow; ++p) {
    String line;
    Column = 0;
    for (const Placed* placed : rows[static_cast<std::size_t>(p)]) {
      TReportTextItem& item = *placed->Item;
      const String text = WritesWrappedLines(item) ? item.WrappedText()->Strings(p - placed->FirstRow) : item.Text;
      // A text left of where the line has reached goes straight after what is there.
      if (Column < placed->Column) {
        line.append(static_cast<std::size_t>(placed->Column - Column), ' ');
        Column = placed->Column;
      }
      StyleCodes(*item.Font(), on, off);
      line += on + text + off;
      Column += static_cast<Integer>(text.size());
    }
    WriteString(line + "\r\n");
  }
}
