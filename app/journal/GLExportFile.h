// TGLExportFile: the GL export of one journal run: the run's GLCOST rows as the text file of the
// company's ledger, laid out by the layout's OUTGL_D rows, or, for layout code TRADE, as the rows
// of the outside GL table. It takes the run (options, period, session and GL parameters) and the
// reference form's answers, and opens its own tables on the data module's connection, so it
// writes the same with or without the journal dialog; the dialog asks for the file's name and
// shows the written lines.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "app/base/CompanyTables.h"
#include "app/posting/JournalRun.h"
#include "platform/runtime/Types.h"

class TAdsQuery;
class TAdsTable;
class TDataSet;
class TextFile;

// The "Reference" form's answers, read by the columns REF, DESC and, for some layouts, DATE
// and PDATE.
struct TExportReference {
  TDateTime PostingDate = 0;
  String Reference{};
  String Description{};
};

class TGLExportFile {
 public:
  // The file of `run`, the rows of its company and user.
  TGLExportFile(const TJournalRun& run, const TExportReference& reference);
  ~TGLExportFile();
  TGLExportFile(const TGLExportFile&) = delete;
  TGLExportFile& operator=(const TGLExportFile&) = delete;

  // The name proposed for `kind` ('H' the header file, 'D' the detail file, ' ' the one file of
  // most layouts): the program's folder, the kind's or the run's base name, today's DDMM.
  String ProposedName(char kind) const;
  // Writes the file of `kind` beside `target` and puts it in place when complete; the batch
  // counters move only then. The lines written are Lines() afterwards. A failure to write
  // raises EInOutError naming `target`; nothing is left under it.
  void Write(char kind, const String& target);
  // Layout code TRADE: the outside table (GLPARA PATH) emptied and given one row per GLCOST row
  // with an amount. A missing or unusable table fails before the old rows go.
  void WriteOutsideTable();
  // The lines of the last file written.
  const std::vector<String>& Lines() const { return lines_; }

  // The text of the current layout row's column, formula code `FormulaCode`, for the current
  // GLCOST row; the last value becomes the text (OutputFieldEvaluator.cpp).
  String EvaluateOutputField(const String& FormulaCode);

  const TJournalRun Run;
  const TExportReference Reference;

  // The file's tables, owned by it and open while it lives: the run's GLCOST rows (those with an
  // amount while the export walks them), the layout's rows, and what the columns look up.
  TAdsQuery* JournalRows = nullptr;
  TAdsTable* LayoutRows = nullptr;     // OUTGL_D
  TAdsQuery* Sums = nullptr;           // sums and counts of GLCOST
  TAdsTable* BatchCounters = nullptr;  // GLPARA, unique on CODE;KEY
  TAdsTable* Allowances = nullptr;     // ALLOWNCE
  TAdsTable* AccountMap = nullptr;     // GLMAP
  TAdsTable* CostCentres = nullptr;    // CTRSETUP

  // What the columns read while a file is written.
  Integer LineCount = 0;        // detail lines written so far
  Integer RecordCount = 0;      // GLCOST rows, for layouts that sum their columns
  String LastValue;             // the last value an output field produced
  String BatchText;             // batch or transaction number of the run
  String BankAccountText;       // GLPARA GLBNK, for the header and detail files
  Int64 SummedDebit = 0;        // 1/10000 units
  Int64 SummedCredit = 0;

 private:
  void WriteLine(const String& line);
  void WriteUploadHeadWithTypes();
  void WriteUploadHead();
  void WriteGeneralRows();
  void WriteHeaderRecord();
  void WriteDetailRecord();
  void WriteProjectJournal();
  // After each detail column of layout code TRADE: the outside row's field that the column's
  // formula code fills (OutsideGLTable.cpp).
  void FillOutsideTableField(const String& FormulaCode);
  // The batch number after the one stored in GLPARA (code, "BATCH"), or after the one this
  // export already took; kept until the file is complete.
  Integer NextBatchNumber(const String& code);
  void PostBatchNumbers();
  void TakeColumnSums();

  TCompanyTables tables_;  // owns the tables above
  TAdsTable* outsideTable_ = nullptr;              // layout code TRADE, during WriteOutsideTable
  TextFile* file_ = nullptr;                       // the file being written, during Write only
  std::vector<String> lines_;
  std::map<String, Integer> pendingBatchNumbers_;
};
