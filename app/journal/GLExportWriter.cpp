// The GL export file of the "Export Journal" dialog: the GLCOST rows of the run as the text
// file of the company's ledger, laid out by the layout's OUTGL_D rows.
//
// The file is written under a passing name beside the chosen one and renamed into place when
// complete (app/base/ExportPassingFile.h). Batch numbers are worked out first and used in the
// lines; GLPARA keeps the new numbers only once the file is in place.
//
// The GL export file is written by members of the dialog in files of their own: the writer and its
// line writers and the output-field evaluator (app/journal/OutputFieldEvaluator.cpp). What a layout
// code changes in the file (head lines, tabs, delimiters, quotes, the forms of ACT#, AMT and DR_CR,
// batch counters) is in its layout-code traits. The file is written beside the chosen name and
// renamed into place when complete, so a cancelled or failed export leaves no file and an older one
// as it was (app/base/ExportPassingFile.h): the passing file is held by a lock while it is written,
// so one that nobody holds was left by a killed export and the next export of the name removes it;
// errors writing it name the chosen file. Batch numbers are worked out first and posted to GLPARA
// only once the file is in place. An amount longer than its column (but in VALUE's modes that take
// the width the amount needs, "X" and the trimmed texts of "ALL") stops the export with the line,
// the amount and the width: cut, it would be another amount, and padded past its column, it would
// move the columns after it. Tests make file writes fail through the runtime's hook
// (platform/runtime/WriteFailureHook.h), which text files and file streams ask before each write.
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/ExportPassingFile.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollStrings.h"
#include "app/journal/FormViewer.h"
#include "app/journal/QRJNDia.h"
#include "controls/composite/DBRichEdit.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FileDialogs.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TextFiles.h"
#include "platform/runtime/Variant.h"

namespace {

const char* const kUploadCodesQOR[] = {"BLDAT", "BUDAT", "BLART", "MONAT", "BUKRS", "WAERS", "XBLNR",
                                       "BKTXT", "WWERT", "NEWKO", "NEWBS", "NEWUM", "WRBTR", "MWSKZ",
                                       "KOSTL", "PRCTR", "AUFNR", "ZUONR", "SGTXT"};
const char* const kUploadTitlesQOR[] = {
    "Document date", "Posting date",         "Document type",    "Fiscal period", "Company code",
    "Currency",      "Reference",            "Document header text", "Translation date", "G/L account",
    "Posting Keys",  "Special G/L Ind.",     "Amount in doc. curr.", "Tax code",   "Cost center",
    "Profit center", "Order number",         "Assignment",       "Text"};
const char* const kUploadTypesQOR[] = {"Date 8 (DDMY)", "Date 8 (DDMY)", "Char 2",  "N  2",   "Char 4",
                                       "Char 5",        "Char 16",       "Char 25", "Date 8 (DDMY)", "Char 17",
                                       "Char 2",        "Char 1",        "Amt4 13", "Char 2", "Char 10",
                                       "Char 10",       "Char 12",       "Char 18", "Char 50"};

const char* const kUploadCodesGEP[] = {
    "BLDAT", "BUDAT", "BLART", "BUKRS", "WAERS", "XBLNR",      "BKTXT", "BUPLA", "NEWBS",     "NEWKO",     "NEWUM",
    "WRBTR", "DMBTR", "WMWST", "FWBAS", "MWSTS", "HWBAS",      "XSTBA", "XMWST", "MWSKZ",     "XREF1",     "ZTERM",
    "ZFBDT", "ZLSCH", "KOSTL", "PRCTR", "AUFNR", "POSID",      "ZUONR", "SGTXT", "artnr",     "werks",     "land1",
    "vkorg", "vtweg", "spart", "wwfrs", "ktgrd", "wwaas",      "wwsct", "pstyv", "matnr",     "menge",     "meins",
    "COBL-werks", "kvgr1", "kndnr", "pspnr", "prodh", "vkbur", "wwvkg", "RKE_WWSAR", "RKE_KUNWE"};
const char* const kUploadTitlesGEP[] = {"Document date",
                                        "Posting date",
                                        "Document type",
                                        "Company code",
                                        "Currency",
                                        "Reference",
                                        "Document header text",
                                        "Business place",
                                        "Posting Keys",
                                        "G/L account",
                                        "Special G/L Ind.",
                                        "Amount in doc. curr.",
                                        "Amount in local curr.",
                                        "Tax amount in doc curr",
                                        "Tax base amount in doc curr",
                                        "Tax amount in loc curr",
                                        "Tax base amount in loc curr",
                                        "Determine Tax base",
                                        "Calculate tax",
                                        "Tax code",
                                        "Ref Key 1",
                                        "Payment terms",
                                        "Due on/Base. date",
                                        "Payment Method",
                                        "Cost center",
                                        "Profit center",
                                        "Internal Order",
                                        "WBS element",
                                        "Assignment",
                                        "Doc. text",
                                        "Product",
                                        "Plant",
                                        "Country",
                                        "Sales org",
                                        "Channel",
                                        "Division",
                                        "FRS Code",
                                        "Acc Ass grp",
                                        "Acc Ass grp",
                                        "Sales Category",
                                        "Item Category",
                                        "Material number",
                                        "Quantity",
                                        "UOM",
                                        "Plant",
                                        "Cust grp 1",
                                        "Customer",
                                        "WBS element",
                                        "Prod hierarchy",
                                        "Sales office",
                                        "Sales group",
                                        "Sales Area",
                                        "Ship to Party"};

static_assert(std::size(kUploadTitlesQOR) == std::size(kUploadCodesQOR));
static_assert(std::size(kUploadTypesQOR) == std::size(kUploadCodesQOR));
static_assert(std::size(kUploadTitlesGEP) == std::size(kUploadCodesGEP));

template <std::size_t N>
String TabJoined(const char* const (&texts)[N]) {
  String line;
  for (std::size_t i = 0; i < N; ++i) {
    if (i) line += '\t';
    line += texts[i];
  }
  return line;
}

Byte ColumnWidth(TAdsTable* layout) {
  return static_cast<Byte>(layout->FieldByName("COL_TO")->AsInteger() - layout->FieldByName("COL_FROM")->AsInteger() + 1);
}

void RestrictLayoutRows(TAdsTable* layout, const String& layoutCode, const String& first, const String& last) {
  layout->CancelRange();
  layout->SetRange({Variant(layoutCode), Variant(first)}, {Variant(layoutCode), Variant(last)});
  layout->First();
}

// The rows of GLCOST with an amount, as the export walks them; the filter is on only while
// the walk lasts.
class NonZeroRows {
 public:
  explicit NonZeroRows(TAdsQuery* rows) : rows_(rows), wasFiltered_(rows->Filtered()) {
    rows_->SetFiltered(true);
    rows_->First();
  }
  ~NonZeroRows() {
    try {
      rows_->SetFiltered(wasFiltered_);
    } catch (...) {
    }
  }
  NonZeroRows(const NonZeroRows&) = delete;
  NonZeroRows& operator=(const NonZeroRows&) = delete;

  template <class Each>
  void ForEach(const Each& each) {
    for (; !rows_->Eof(); rows_->Next())
      if (rows_->FieldByName("AMOUNT")->AsCurrency() != Currency()) each();
  }

 private:
  TAdsQuery* rows_;
  bool wasFiltered_;
};

}  // namespace

void TQRJNDia::WriteGLExportFile(char Kind) {
  const TLayoutCodeTraits& layout = LayoutCodeTraits(LayoutCode);
  LineCount = 0;
  pendingBatchNumbers_.clear();

  if (layout.OutsideTable) {
    WriteOutsideTable();
    return;
  }
  if (!layout.LayoutBatchPrefix.empty()) BatchText = layout.LayoutBatchPrefix + IntToStr(NextBatchNumber(LayoutCode));
  if (layout.SumsForColumns) TakeColumnSums();

  ProgramFolder = ExtractFilePath(ParamStr(0));
  const String base = Kind == 'H' ? String("GLHDR") : Kind == 'D' ? String("GLDTL") : Session.ExportBaseName;
  SaveDialog1->SetFileName(ProgramFolder + base + FormatDateTime("DDMM", Now()) + ".txt");
  if (!SaveDialog1->Execute()) {
    pendingBatchNumbers_.clear();
    return;
  }

  TStrings* viewerLines = FormViewer->wwDBRichEdit1->Lines();
  const String target = SaveDialog1->FileName();
  try {
    TExportPassingFile file(target);
    exportFile_ = &file.File();
    switch (layout.Head) {
      case TExportHead::UploadHeadWithTypes:
        WriteUploadHeadWithTypes();
        break;
      case TExportHead::UploadHead:
        WriteUploadHead();
        break;
      case TExportHead::HeaderRecord:
        WriteHeaderRecord();
        break;
      case TExportHead::HeaderFile:
        if (Kind == 'H') WriteHeaderRecord();
        break;
      case TExportHead::ProjectJournal:
        WriteProjectJournal();
        break;
      case TExportHead::None:
        break;
    }
    if (Kind == 'D' || (Kind == ' ' && layout.Head != TExportHead::ProjectJournal)) {
      NonZeroRows rows(wwTableGL);
      rows.ForEach([this] { WriteDetailRecord(); });
    }
    exportFile_ = nullptr;
    file.Commit();
  } catch (const EInOutError& e) {
    exportFile_ = nullptr;
    pendingBatchNumbers_.clear();
    viewerLines->Clear();
    // "Disk full" alone does not say which file could not be written.
    throw EInOutError("Cannot write the GL export file \"" + target + "\": " + e.Message(), e.ErrorCode);
  } catch (...) {
    exportFile_ = nullptr;
    pendingBatchNumbers_.clear();
    viewerLines->Clear();
    throw;
  }
  PostBatchNumbers();
  FormViewer->ShowModal();
  viewerLines->Clear();
}

void TQRJNDia::WriteExportLine(const String& line) {
  if (!exportFile_) throw Exception("No GL export file is open");
  WriteLn(*exportFile_, line);
  FormViewer->wwDBRichEdit1->Lines()->Add(line);
}

void TQRJNDia::WriteUploadHeadWithTypes() {
  WriteExportLine(TabJoined(kUploadCodesQOR));
  WriteExportLine(TabJoined(kUploadTitlesQOR));
  WriteExportLine(TabJoined(kUploadTypesQOR));
}

void TQRJNDia::WriteUploadHead() {
  WriteExportLine(TabJoined(kUploadCodesGEP));
  WriteExportLine(TabJoined(kUploadTitlesGEP));
}

void TQRJNDia::WriteGeneralRows() {
  RestrictLayoutRows(TableOutDiskDTL, LayoutCode, "G01", "G99");
  for (; !TableOutDiskDTL->Eof(); TableOutDiskDTL->Next())
    WriteExportLine(TableOutDiskDTL->FieldByName("VALUE")->AsString());
}

void TQRJNDia::WriteHeaderRecord() {
  const TLayoutCodeTraits& layout = LayoutCodeTraits(LayoutCode);
  String line;
  if (FindParameter("BATCH")) BatchText = IntToStr(NextBatchNumber(CompanyCode));

  RestrictLayoutRows(TableOutDiskDTL, LayoutCode, "H01", "H99");
  TField* delimiter = TableOutDiskDTL->FindField("DELIMITER");
  for (; !TableOutDiskDTL->Eof(); TableOutDiskDTL->Next()) {
    const String code = TableOutDiskDTL->FieldByName("FORMULA_CODE")->AsString();
    const Byte width = ColumnWidth(TableOutDiskDTL);
    if (code == "SPC") {
      line += Spaces(width);
      if (layout.TabFinishedSpaces) line = TrimSpaces(line) + "\t";
    } else if (code == "FIX") {
      // A header's fixed text is written whole, however narrow its column.
      line += PadRight(TableOutDiskDTL->FieldByName("VALUE")->AsString(), width, ' ');
      if (layout.EndMarkedFixedColumns)
        line = TrimSpaces(line) + (TableOutDiskDTL->FieldByName("DESC")->AsString() == "END" ? "" : "\t");
    } else {
      line += EvaluateOutputField(code);
    }
    if (delimiter) line += delimiter->AsString();
  }
  WriteExportLine(line);
}

void TQRJNDia::WriteDetailRecord() {
  const TLayoutCodeTraits& layout = LayoutCodeTraits(LayoutCode);
  String line;
  ++LineCount;

  TableOutDiskDTL->Close();
  TableOutDiskDTL->Open();
  RestrictLayoutRows(TableOutDiskDTL, LayoutCode, "D01", "D99");
  for (; !TableOutDiskDTL->Eof(); TableOutDiskDTL->Next()) {
    const String code = TableOutDiskDTL->FieldByName("FORMULA_CODE")->AsString();
    const Byte width = ColumnWidth(TableOutDiskDTL);
    if (code == "SPC") {
      line += Spaces(width);
      if (layout.TabFinishedSpaces) line = TrimSpaces(line) + "\t";
    } else if (code == "FIX") {
      const String value = TableOutDiskDTL->FieldByName("VALUE")->AsString();
      line += value.size() < width ? PadRight(value, width, ' ') : value.substr(0, width);
      LastValue = value.substr(0, width);
      if (layout.TabFinishedFixedDetails) line = TrimSpaces(line) + "\t";
      if (layout.EndMarkedFixedColumns)
        line = TrimSpaces(line) + (TableOutDiskDTL->FieldByName("DESC")->AsString() == "END" ? "" : "\t");
    } else {
      line += EvaluateOutputField(code);
    }
    if (layout.OutsideTable) FillOutsideTableField(code);
    if (layout.DelimitedQuotedDetails) line += TableOutDiskDTL->FieldByName("DELIMITER")->AsString();
  }
  // The outside table's row is the output of layout code TRADE.
  if (!layout.OutsideTable) WriteExportLine(line);
}

void TQRJNDia::WriteProjectJournal() {
  WriteGeneralRows();
  const String index = wwTableGL->IndexFieldNames();
  wwTableGL->SetIndexFieldNames("PROJECT");
  try {
    NonZeroRows rows(wwTableGL);
    String previous;
    rows.ForEach([&] {
      const String project = wwTableGL->FieldByName("PROJECT")->AsString();
      if (project != previous) {
        WriteHeaderRecord();
        previous = project;
      }
      WriteDetailRecord();
    });
  } catch (...) {
    wwTableGL->SetIndexFieldNames(index);
    throw;
  }
  wwTableGL->SetIndexFieldNames(index);
}

Integer TQRJNDia::NextBatchNumber(const String& code) {
  auto pending = pendingBatchNumbers_.find(code);
  Integer last = 0;
  if (pending != pendingBatchNumbers_.end())
    last = pending->second;
  else if (wwTableBatch->FindKey({Variant(code), Variant(String("BATCH"))}))
    last = StrToInt(Trim(wwTableBatch->FieldByName("PARAMETER")->AsString()));
  pendingBatchNumbers_[code] = last + 1;
  return last + 1;
}

void TQRJNDia::PostBatchNumbers() {
  for (const auto& [code, number] : pendingBatchNumbers_) {
    if (wwTableBatch->FindKey({Variant(code), Variant(String("BATCH"))})) {
      wwTableBatch->Edit();
    } else {
      wwTableBatch->Append();
      wwTableBatch->FieldByName("CODE")->SetAsString(code);
      wwTableBatch->FieldByName("KEY")->SetAsString("BATCH");
    }
    wwTableBatch->FieldByName("PARAMETER")->SetAsString(IntToStr(number));
    wwTableBatch->Post();
  }
  pendingBatchNumbers_.clear();
}

void TQRJNDia::TakeColumnSums() {
  SummedDebit = 0;
  SummedCredit = 0;
  // Where users share GLCOST, of the user's rows, as the lines written.
  const bool byUser = CompanyCodeTraits(CompanyCode).GLCostByUser;
  const String userRows = byUser ? String(" where USERID = :userid ") : String();
  const auto bindUser = [&] {
    if (!byUser) return;
    TParam* user = wwQueryGL->ParamByName("userid");
    user->SetDataType(ftString);
    user->SetAsString(DataModule1->Session.UserCode);
  };
  // Either statement that fails is shown and the export goes on without it.
  try {
    wwQueryGL->Close();
    wwQueryGL->SQL()->Clear();
    wwQueryGL->SQL()->Add("Select DEBIT_CREDIT ,sum(AMOUNT) as AMOUNT from GLCOST" + userRows +
                          " group by DEBIT_CREDIT ");
    bindUser();
    wwQueryGL->Open();
    for (wwQueryGL->First(); !wwQueryGL->Eof(); wwQueryGL->Next()) {
      const String side = wwQueryGL->FieldByName("DEBIT_CREDIT")->AsString();
      if (side == "D") SummedDebit = wwQueryGL->FieldByName("AMOUNT")->AsCurrency().Units();
      if (side == "C") SummedCredit = wwQueryGL->FieldByName("AMOUNT")->AsCurrency().Units();
    }
  } catch (const Exception& e) {
    ShowMessage(e.Message());
  }
  try {
    wwQueryGL->Close();
    wwQueryGL->SQL()->Clear();
    wwQueryGL->SQL()->Add("Select count(DEBIT_CREDIT) as KOUNT from GLCOST  " + userRows);
    bindUser();
    wwQueryGL->Open();
    RecordCount = wwQueryGL->FieldByName("KOUNT")->AsInteger();
  } catch (const Exception& e) {
    ShowMessage(e.Message());
  }
  wwQueryGL->Close();
}
