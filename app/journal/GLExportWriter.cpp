// The GL export file of a journal run (TGLExportFile): the GLCOST rows of the run as the text
// file of the company's ledger, laid out by the layout's OUTGL_D rows.
//
// The file is written under a passing name beside the chosen one and renamed into place when
// complete (app/base/ExportPassingFile.h). Batch numbers are worked out first and used in the
// lines; GLPARA keeps the new numbers only once the file is in place.
//
// The file's members stand in files of their own: the writer and its line writers here, the
// output-field evaluator (app/journal/OutputFieldEvaluator.cpp) and the outside table
// (app/journal/OutsideGLTable.cpp). What a layout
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
#include "app/base/ExportPassingFile.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollStrings.h"
#include "app/base/PayrollPasswords.h"
#include "app/journal/GLExportFile.h"
#include "adsdb/AdsConnection.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/gui/Dialogs.h"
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

TGLExportFile::TGLExportFile(const TJournalRun& run, const TExportReference& reference)
    : Run(run), Reference(reference) {
  auto query = [&] { return tables_.Query(); };
  auto table = [&](const char* name, const char* index) {
    TAdsTable* made = tables_.Table(name, index);
    made->Open();
    return made;
  };
  const TLayoutCodeTraits& layout = LayoutCodeTraits(Run.LayoutCode);
  JournalRows = query();
  // Where users share GLCOST, the run's rows are the user's; the user code is bound as a value.
  if (CompanyCodeTraits(Run.CompanyCode).GLCostByUser) {
    JournalRows->SQL()->Add("SELECT * FROM GLCOST WHERE userid=:userid");
    TParam* user = JournalRows->ParamByName("userid");
    user->SetDataType(ftString);
    user->SetAsString(Run.Session.UserCode);
  } else {
    JournalRows->SQL()->Add("SELECT * FROM GLCOST ");
  }
  JournalRows->SetIndexFieldNames(layout.JournalIndexedByLine ? "line" : "DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE");
  JournalRows->SetFilter("AMOUNT <> 0");
  JournalRows->Open();
  LayoutRows = table("OUTGL_D.ADT", "CODE;FIELDTYPE");
  Sums = query();
  BatchCounters = table("GLPARA.ADT", "CODE;KEY");
  Allowances = table("ALLOWNCE.ADT", "ALLOW_CODE;YEAR");
  AccountMap = table("GLMAP.ADT", "PRIMARY");
  CostCentres = table("CTRSETUP.adt", "PRIMARY");
  // The stored number stands for the run where no counter moves before the columns read it.
  if (layout.OutsideTable || layout.ExportRoute == TExportRoute::ReferenceWithDate)
    BatchText = Run.Parameters.Text("BATCH");
  if (layout.ExportRoute == TExportRoute::HeaderAndDetailFiles) BankAccountText = Run.Parameters.Text("GLBNK");
}

TGLExportFile::~TGLExportFile() = default;

String TGLExportFile::ProposedName(char kind) const {
  const String base = kind == 'H' ? String("GLHDR") : kind == 'D' ? String("GLDTL") : Run.Session.ExportBaseName;
  return ExtractFilePath(ParamStr(0)) + base + FormatDateTime("DDMM", Now()) + ".txt";
}

void TGLExportFile::Write(char Kind, const String& target) {
  const TLayoutCodeTraits& layout = LayoutCodeTraits(Run.LayoutCode);
  LineCount = 0;
  lines_.clear();
  pendingBatchNumbers_.clear();
  if (!layout.LayoutBatchPrefix.empty())
    BatchText = layout.LayoutBatchPrefix + IntToStr(NextBatchNumber(Run.LayoutCode));
  if (layout.SumsForColumns) TakeColumnSums();

  try {
    TExportPassingFile file(target);
    file_ = &file.File();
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
      NonZeroRows rows(JournalRows);
      rows.ForEach([this] { WriteDetailRecord(); });
    }
    file_ = nullptr;
    file.Commit();
  } catch (const EInOutError& e) {
    file_ = nullptr;
    pendingBatchNumbers_.clear();
    lines_.clear();
    // "Disk full" alone does not say which file could not be written.
    throw EInOutError("Cannot write the GL export file \"" + target + "\": " + e.Message(), e.ErrorCode);
  } catch (...) {
    file_ = nullptr;
    pendingBatchNumbers_.clear();
    lines_.clear();
    throw;
  }
  PostBatchNumbers();
}

void TGLExportFile::WriteLine(const String& line) {
  if (!file_) throw Exception("No GL export file is open");
  WriteLn(*file_, line);
  lines_.push_back(line);
}

void TGLExportFile::WriteUploadHeadWithTypes() {
  WriteLine(TabJoined(kUploadCodesQOR));
  WriteLine(TabJoined(kUploadTitlesQOR));
  WriteLine(TabJoined(kUploadTypesQOR));
}

void TGLExportFile::WriteUploadHead() {
  WriteLine(TabJoined(kUploadCodesGEP));
  WriteLine(TabJoined(kUploadTitlesGEP));
}

void TGLExportFile::WriteGeneralRows() {
  RestrictLayoutRows(LayoutRows, Run.LayoutCode, "G01", "G99");
  for (; !LayoutRows->Eof(); LayoutRows->Next())
    WriteLine(LayoutRows->FieldByName("VALUE")->AsString());
}

void TGLExportFile::WriteHeaderRecord() {
  const TLayoutCodeTraits& layout = LayoutCodeTraits(Run.LayoutCode);
  String line;
  if (Run.Parameters.Find("BATCH")) BatchText = IntToStr(NextBatchNumber(Run.CompanyCode));

  RestrictLayoutRows(LayoutRows, Run.LayoutCode, "H01", "H99");
  TField* delimiter = LayoutRows->FindField("DELIMITER");
  for (; !LayoutRows->Eof(); LayoutRows->Next()) {
    const String code = LayoutRows->FieldByName("FORMULA_CODE")->AsString();
    const Byte width = ColumnWidth(LayoutRows);
    if (code == "SPC") {
      line += Spaces(width);
      if (layout.TabFinishedSpaces) line = TrimSpaces(line) + "\t";
    } else if (code == "FIX") {
      // A header's fixed text is written whole, however narrow its column.
      line += PadRight(LayoutRows->FieldByName("VALUE")->AsString(), width, ' ');
      if (layout.EndMarkedFixedColumns)
        line = TrimSpaces(line) + (LayoutRows->FieldByName("DESC")->AsString() == "END" ? "" : "\t");
    } else {
      line += EvaluateOutputField(code);
    }
    if (delimiter) line += delimiter->AsString();
  }
  WriteLine(line);
}

void TGLExportFile::WriteDetailRecord() {
  const TLayoutCodeTraits& layout = LayoutCodeTraits(Run.LayoutCode);
  String line;
  ++LineCount;

  LayoutRows->Close();
  LayoutRows->Open();
  RestrictLayoutRows(LayoutRows, Run.LayoutCode, "D01", "D99");
  for (; !LayoutRows->Eof(); LayoutRows->Next()) {
    const String code = LayoutRows->FieldByName("FORMULA_CODE")->AsString();
    const Byte width = ColumnWidth(LayoutRows);
    if (code == "SPC") {
      line += Spaces(width);
      if (layout.TabFinishedSpaces) line = TrimSpaces(line) + "\t";
    } else if (code == "FIX") {
      const String value = LayoutRows->FieldByName("VALUE")->AsString();
      line += value.size() < width ? PadRight(value, width, ' ') : value.substr(0, width);
      LastValue = value.substr(0, width);
      if (layout.TabFinishedFixedDetails) line = TrimSpaces(line) + "\t";
      if (layout.EndMarkedFixedColumns)
        line = TrimSpaces(line) + (LayoutRows->FieldByName("DESC")->AsString() == "END" ? "" : "\t");
    } else {
      line += EvaluateOutputField(code);
    }
    if (layout.OutsideTable) FillOutsideTableField(code);
    if (layout.DelimitedQuotedDetails) line += LayoutRows->FieldByName("DELIMITER")->AsString();
  }
  // The outside table's row is the output of layout code TRADE.
  if (!layout.OutsideTable) WriteLine(line);
}

void TGLExportFile::WriteProjectJournal() {
  WriteGeneralRows();
  const String index = JournalRows->IndexFieldNames();
  JournalRows->SetIndexFieldNames("PROJECT");
  try {
    NonZeroRows rows(JournalRows);
    String previous;
    rows.ForEach([&] {
      const String project = JournalRows->FieldByName("PROJECT")->AsString();
      if (project != previous) {
        WriteHeaderRecord();
        previous = project;
      }
      WriteDetailRecord();
    });
  } catch (...) {
    JournalRows->SetIndexFieldNames(index);
    throw;
  }
  JournalRows->SetIndexFieldNames(index);
}

Integer TGLExportFile::NextBatchNumber(const String& code) {
  auto pending = pendingBatchNumbers_.find(code);
  Integer last = 0;
  if (pending != pendingBatchNumbers_.end())
    last = pending->second;
  else if (BatchCounters->FindKey({Variant(code), Variant(String("BATCH"))}))
    last = StrToInt(Trim(BatchCounters->FieldByName("PARAMETER")->AsString()));
  pendingBatchNumbers_[code] = last + 1;
  return last + 1;
}

void TGLExportFile::PostBatchNumbers() {
  for (const auto& [code, number] : pendingBatchNumbers_) {
    if (BatchCounters->FindKey({Variant(code), Variant(String("BATCH"))})) {
      BatchCounters->Edit();
    } else {
      BatchCounters->Append();
      BatchCounters->FieldByName("CODE")->SetAsString(code);
      BatchCounters->FieldByName("KEY")->SetAsString("BATCH");
    }
    BatchCounters->FieldByName("PARAMETER")->SetAsString(IntToStr(number));
    BatchCounters->Post();
  }
  pendingBatchNumbers_.clear();
}

void TGLExportFile::TakeColumnSums() {
  SummedDebit = 0;
  SummedCredit = 0;
  // Where users share GLCOST, of the user's rows, as the lines written.
  const bool byUser = CompanyCodeTraits(Run.CompanyCode).GLCostByUser;
  const String userRows = byUser ? String(" where USERID = :userid ") : String();
  const auto bindUser = [&] {
    if (!byUser) return;
    TParam* user = Sums->ParamByName("userid");
    user->SetDataType(ftString);
    user->SetAsString(Run.Session.UserCode);
  };
  // Either statement that fails is shown and the export goes on without it.
  try {
    Sums->Close();
    Sums->SQL()->Clear();
    Sums->SQL()->Add("Select DEBIT_CREDIT ,sum(AMOUNT) as AMOUNT from GLCOST" + userRows +
                          " group by DEBIT_CREDIT ");
    bindUser();
    Sums->Open();
    for (Sums->First(); !Sums->Eof(); Sums->Next()) {
      const String side = Sums->FieldByName("DEBIT_CREDIT")->AsString();
      if (side == "D") SummedDebit = Sums->FieldByName("AMOUNT")->AsCurrency().Units();
      if (side == "C") SummedCredit = Sums->FieldByName("AMOUNT")->AsCurrency().Units();
    }
  } catch (const Exception& e) {
    ShowMessage(e.Message());
  }
  try {
    Sums->Close();
    Sums->SQL()->Clear();
    Sums->SQL()->Add("Select count(DEBIT_CREDIT) as KOUNT from GLCOST  " + userRows);
    bindUser();
    Sums->Open();
    RecordCount = Sums->FieldByName("KOUNT")->AsInteger();
  } catch (const Exception& e) {
    ShowMessage(e.Message());
  }
  Sums->Close();
}
