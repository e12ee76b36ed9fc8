// TExcelWorkbook: one workbook an Excel form's generator makes through its spreadsheet component:
// connect (or reuse the connection), range items added to the sheets that receive output, cells
// written through them, and the closing steps that save the workbook and disconnect.
//
// A workbook is whole or leaves nothing: one whose making ends before its closing steps (an
// exception, or the operator stopping it) disconnects without saving, so no half-made workbook
// reaches the file and none of its cells reach the next workbook. The range items it added are
// freed once it has disconnected, so the next connect binds only the form's own items.
#pragma once

#include <vector>

#include "platform/runtime/Types.h"

class TDataSet;
class TOpDataSetModel;
class TOpExcel;
class TOpExcelRange;

// The font a cell write sends; Keep sends none, so the cell keeps the sheet's default.
enum class TCellFont { Keep, Plain, Bold, BoldUnderline };

// Horizontal alignments a generator asks of a range item (sent only when they change the
// item's stored alignment); Keep asks nothing.
enum class TCellAlign { Keep, Left, Center };

class TExcelWorkbook {
 public:
  // Connects the component and shows the server when it is not connected yet.
  explicit TExcelWorkbook(TOpExcel* excel);
  // Unless Finish ran: disconnects without saving. The range items it added are freed.
  ~TExcelWorkbook();
  TExcelWorkbook(const TExcelWorkbook&) = delete;
  TExcelWorkbook& operator=(const TExcelWorkbook&) = delete;

  // A new range item on worksheet `sheet` (0 first) of the first workbook, named `name`.
  TOpExcelRange* AddRange(int sheet, const String& name = String());

  // Addresses the cell, then sends the font, the number format "#,##0.00" when asked, the
  // alignment, and last the text.
  static void Write(TOpExcelRange* range, const String& address, const String& text, TCellFont font = TCellFont::Keep,
                    bool numberFormat = false, TCellAlign align = TCellAlign::Keep);
  static void SetNumberFormat(TOpExcelRange* range);
  static void SetAlignment(TOpExcelRange* range, TCellAlign align);
  // The column of the item's cell fitted to that cell's content.
  static void FitColumn(TOpExcelRange* range);
  // A manual page break above the item's row.
  static void PutPageBreak(TOpExcelRange* range);
  // The text the cell shows.
  static String CellText(TOpExcelRange* range, const String& address);
  // The model reads `rows`; the item fills the sheet from its cell with a header row and the rows.
  static void Populate(TOpExcelRange* range, TOpDataSetModel* model, TDataSet* rows);
  // Makes worksheet `sheet` (0 first) of the first workbook the active one.
  void ActivateSheet(int sheet);

  // Activates the first worksheet, names the first sheets `sheetNames` in order, saves the
  // workbook as `fileName` and disconnects.
  void Finish(const std::vector<String>& sheetNames, const String& fileName);
  // Disconnects without saving.
  void Abandon();

 private:
  void Disconnect();
  TOpExcel* excel_;
  std::vector<TOpExcelRange*> ranges_;
  bool done_ = false;
};

// The text of a workbook amount: two decimals, no thousands separator.
String AmountText(double amount);
// A formula of money, its value rounded to the cent: sums of binary fractions otherwise show
// noise such as 100.0000000000018 where the amounts make 100.00.
String InCents(const String& expression);

// The letters of the sheet column `index` places after C (0 is C): C to Z, then AA, AB ...
String CostCentreColumn(Integer index);
