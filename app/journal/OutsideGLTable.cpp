// The outside GL table of layout code TRADE: the journal written as rows of a table that the
// GL parameter PATH names, one row per GLCOST row, instead of a file. The table is emptied
// only when Export writes, so a Preview, or a run that ends on error rows, keeps the rows of
// the last export.
#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/journal/GLExportFile.h"
#include "platform/data/Fields.h"

namespace {

// The posting side of the current GLCOST row, as the outside table records it.
String OutsideRowSide(TAdsQuery* journal) { return journal->FieldByName("DEBIT_CREDIT")->AsString() == "C" ? "C" : "D"; }

}  // namespace

void TGLExportFile::WriteOutsideTable() {
  TAdsTable table(nullptr);
  table.SetAdsConnection(DataModule1->AdsConnection1);
  table.SetTableName(Run.Parameters.Text("PATH"));
  table.SetExclusive(true);
  // A missing or unusable table fails here, before the old rows go.
  table.Open();
  table.ZapTable();
  outsideTable_ = &table;
  LineCount = 0;
  JournalRows->SetFiltered(true);
  try {
    for (JournalRows->First(); !JournalRows->Eof(); JournalRows->Next()) {
      if (JournalRows->FieldByName("AMOUNT")->AsCurrency() == Currency()) continue;
      table.Append();
      try {
        // The side comes from the row itself, wherever the layout puts its side column.
        table.FieldByName("type")->SetAsString(OutsideRowSide(JournalRows));
        WriteDetailRecord();
        table.Post();
      } catch (...) {
        table.Cancel();
        throw;
      }
    }
  } catch (...) {
    outsideTable_ = nullptr;
    throw;
  }
  outsideTable_ = nullptr;
}

void TGLExportFile::FillOutsideTableField(const String& FormulaCode) {
  if (!outsideTable_) return;
  auto set = [this](const char* field, const String& value) { outsideTable_->FieldByName(field)->SetAsString(value); };
  if (FormulaCode == "DR_CR") set("type", OutsideRowSide(JournalRows));
  else if (FormulaCode == "BATCH") set("TRNNO", BatchText);
  else if (FormulaCode == "DATE") set("TRN_DATE", Run.Parameters.Text("DATE"));
  else if (FormulaCode == "ACT#") set("GLCODE", LastValue);
  else if (FormulaCode == "FIX") set("LOCATION", LastValue);
  else if (FormulaCode == "AMT") set("AMOUNT", LastValue);
  else if (FormulaCode == "CST") set("CLASS", String());
}
