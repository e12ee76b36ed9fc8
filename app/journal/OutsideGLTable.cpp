// The outside GL table of layout code TRADE: the journal written as rows of a table that the
// GL parameter PATH names, one row per GLCOST row, instead of a file. The table is emptied
// only when Export writes, so a Preview, or a run that ends on error rows, keeps the rows of
// the last export.
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/journal/QRJNDia.h"
#include "platform/data/Fields.h"
#include "platform/gui/Dialogs.h"

namespace {

// The posting side of the current GLCOST row, as the outside table records it.
String OutsideRowSide(TAdsQuery* journal) { return journal->FieldByName("DEBIT_CREDIT")->AsString() == "C" ? "C" : "D"; }

}  // namespace

void TQRJNDia::PrepareOutsideTable() {
  Table1->Close();
  if (FindParameter("BATCH")) BatchText = wwTableBatch->FieldByName("PARAMETER")->AsString();
  if (FindParameter("DATE")) PostingDateText = wwTableBatch->FieldByName("PARAMETER")->AsString();
  Table1->SetTableName(FindParameter("PATH") ? wwTableBatch->FieldByName("PARAMETER")->AsString() : String());
}

void TQRJNDia::WriteOutsideTable() {
  // A missing or unusable table fails here, before the old rows go.
  Table1->Close();
  Table1->Open();
  Table1->ZapTable();
  wwTableGL->SetFiltered(true);
  for (wwTableGL->First(); !wwTableGL->Eof(); wwTableGL->Next()) {
    if (wwTableGL->FieldByName("AMOUNT")->AsCurrency() == Currency()) continue;
    Table1->Append();
    try {
      // The side comes from the row itself, wherever the layout puts its side column.
      Table1->FieldByName("type")->SetAsString(OutsideRowSide(wwTableGL));
      WriteDetailRecord();
      Table1->Post();
    } catch (...) {
      Table1->Cancel();
      throw;
    }
  }
  ShowMessage(" - EXPORT GL FILE COMPLETED - ");
}

void TQRJNDia::FillOutsideTableField(const String& FormulaCode) {
  auto set = [this](const char* field, const String& value) { Table1->FieldByName(field)->SetAsString(value); };
  if (FormulaCode == "DR_CR") set("type", OutsideRowSide(wwTableGL));
  else if (FormulaCode == "BATCH") set("TRNNO", BatchText);
  else if (FormulaCode == "DATE") set("TRN_DATE", PostingDateText);
  else if (FormulaCode == "ACT#") set("GLCODE", LastValue);
  else if (FormulaCode == "FIX") set("LOCATION", LastValue);
  else if (FormulaCode == "AMT") set("AMOUNT", LastValue);
  else if (FormulaCode == "CST") set("CLASS", String());
}
