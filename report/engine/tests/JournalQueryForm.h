// The grouped journal on a form that owns its query over a table folder, as an application's
// form holds it: a background job's worker makes such a form afresh, and it opens its own
// connection there. Tests of other folders include it as
// "report/engine/tests/JournalQueryForm.h".
#pragma once

#include "adsdb/AdsQuery.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/foundation/tests/PumpUntil.h"

class TJournalQueryForm : public TJournalForm {
  KOVAR_CLASS(TJournalQueryForm, TJournalForm)
  // The table folder every such form reads; set before the first form is made.
  static inline String Folder;

  explicit TJournalQueryForm(TComponent* aOwner = nullptr) : TJournalForm(aOwner) {
    auto* query = new TAdsQuery(this);
    query->SetName("qryGLCost");
    query->SetDatabaseName(Folder);
    query->SQL()->SetText("SELECT * FROM GLCOST ORDER BY GLCODE, LINE");
    auto* source = new TDataSource(this);
    source->SetName("dsGLCost");
    source->SetDataSet(query);
    Report = BuildGroupedJournalReport(this, source);
    // Every text and band goes to the text file.
    for (int i = 0; i < ComponentCount(); ++i) {
      if (auto* text = dynamic_cast<TppCustomText*>(Components(i))) text->SetSave(true);
      if (auto* band = dynamic_cast<TppBand*>(Components(i))) band->SetSave(true);
    }
    Report->SetShowPrintDialog(false);
    Report->SetShowCancelDialog(false);
  }
  TppReport* Report;
};
