// The event handlers of the "Export Journal" dialog's reports: texts filled from the dialog's
// tables and totals, the object-code segments, the red sums of the GL checking report and the
// captions of the previews.
#include <utility>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/PayrollMath.h"
#include "app/base/PayrollStrings.h"
#include "app/journal/QRJNDia.h"
#include "platform/data/Fields.h"
#include "platform/gui/Colors.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Variant.h"
#include "report/engine/DBCalc.h"
#include "report/engine/Report.h"
#include "report/foundation/Forms.h"

namespace {

// Totals are counted in ten-thousandths, so they are divided by 10000 before formatting: 1234500
// units become 123.45.
String TotalText(Int64 units) { return FormatFloat("0.00", static_cast<Double>(units) / 10000.0); }

// A column of the current row; empty while the dataset is closed or has no such column, as
// when a text is asked for outside printing (a layout being read).
String CurrentText(TDataSet* dataSet, const char* field) {
  if (!dataSet->Active()) return String();
  TField* found = dataSet->FindField(field);
  return found ? found->AsString() : String();
}

// On a closed query this is empty, so it equals neither "C" nor "D" and the amount handlers leave
// their text as it was.
String SideOfRow(TAdsQuery* query) { return CurrentText(query, "DEBIT_CREDIT"); }

// Does nothing unless the sender is a report whose preview form is a TForm; a null sender ends
// here too, since dynamic_cast passes null through.
void ShowPreviewMaximised(TObject* Sender, const String& caption) {
  auto* report = dynamic_cast<TppProducer*>(Sender);
  auto* form = report ? dynamic_cast<TForm*>(report->PreviewForm()) : nullptr;
  if (!form) return;
  form->SetWindowState(wsMaximized);
  form->SetCaption(caption);
}

}  // namespace

void TQRJNDia::ppReport1Label8GetText(TObject*, String& Text) {
  if (TableCoSetup->Active()) Text = CurrentText(TableCoSetup, "COMPANY");
}

void TQRJNDia::ppReport1Label14GetText(TObject*, String& Text) { Text = " FOR PERIOD " + Run.Period; }

// The layouts print AMOUNT in both amount columns of a row; this handler blanks the debit one on a
// "C" row, and the next blanks the credit one on a "D" row.
void TQRJNDia::ppReport1DBText5GetText(TObject*, String& Text) {
  if (SideOfRow(wwQueryGL) == "C") Text = String();
}

void TQRJNDia::ppReport1DBText6GetText(TObject*, String& Text) {
  if (SideOfRow(wwQueryGL) == "D") Text = String();
}

void TQRJNDia::ppLabelDR2GetText(TObject*, String& Text) { Text = TotalText(DebitTotal); }

void TQRJNDia::ppLabelCR1GetText(TObject*, String& Text) { Text = TotalText(CreditTotal); }

void TQRJNDia::ppLabel1GetText(TObject*, String& Text) { Text = TotalText(DebitTotal); }

void TQRJNDia::ppLabel2GetText(TObject*, String& Text) { Text = TotalText(CreditTotal); }

void TQRJNDia::ppReport1DBText3GetText(TObject* Sender, String& Text) {
  static const std::pair<const char*, const char*> kPairs[] = {{"AS", "0"}, {"AB", "2"}, {"PS", "0"},
                                                               {"PB", "2"}, {"CS", "1"}, {"CB", "3"}};
  if (!wwQueryGL->Active()) return;
  Text = CurrentText(wwQueryGL, "COST_CENTRE") + CurrentText(wwQueryGL, "GLCODE");
  for (const auto& [pattern, digit] : kPairs) {
    // Only the first pattern in table order that occurs is replaced, even where it spans the join
    // of the two columns. This must come before the cutting below, because two letters shrink to
    // one digit: "AS1234567890" becomes "01234567890", which gives "01", "234" and "567890" for
    // tags 1 to 3.
    if (Text.find(pattern) == String::npos) continue;
    Text = ReplaceAll(Text, pattern, digit);
    break;
  }
  auto* component = dynamic_cast<TComponent*>(Sender);
  switch (component ? component->Tag() : 0) {
    case 1: Text = MidString(Text, 1, 2); break;
    case 2: Text = MidString(Text, 3, 3); break;
    case 3: Text = MidString(Text, 6, 6); break;
    default: break;
  }
}

void TQRJNDia::ppGroupFooterBand2BeforeGenerate(TObject*) {
  auto* debit = dynamic_cast<TppDBCalc*>(FindComponent("ppDBCalcGLCheckDebit"));
  auto* credit = dynamic_cast<TppDBCalc*>(FindComponent("ppDBCalcGLCheckCredit"));
  if (!debit || !credit) return;
  // The colour stays on the components from one group to the next, so without this reset one red
  // group would leave later balanced groups red.
  debit->Font()->SetColor(clBlack);
  credit->Font()->SetColor(clBlack);
  // Rounding before the comparison keeps stray fractions from marking a group: 100.001 and 100.004
  // both become 100.00 and stay black.
  const Currency debitSum = RoundToDecimals(2, debit->GetValue().AsExtended());
  const Currency creditSum = RoundToDecimals(2, credit->GetValue().AsExtended());
  if (debitSum.Units() == creditSum.Units()) return;
  debit->Font()->SetColor(clRed);
  credit->Font()->SetColor(clRed);
}

void TQRJNDia::ppDBText35GetText(TObject* Sender, String& Text) {
  auto* component = dynamic_cast<TComponent*>(Sender);
  if (!component) return;
  const String& name = component->Name();
  // The sender's name picks the category, the first part of the lookup key, so renaming one of
  // these components in the layout would leave its bare code in print.
  const char* category = name == "ppDBText35" ? "MAP" : name == "ppDBText36" ? "OCU" : name == "ppDBText41" ? "CST" : nullptr;
  if (!category || !AdsTableCode->Active()) return;
  if (AdsTableCode->FindKey({Variant(String(category)), Variant(Text)}))
    Text = AdsTableCode->FieldByName("DESC")->AsString();
}

void TQRJNDia::ppDBText15GetText(TObject*, String& Text) {
  if (!AdsTableAllw->Active()) return;
  // The key is the code and then the pay year as text; without a matching row the code itself is
  // printed.
  if (AdsTableAllw->FindKey({Variant(Text), Variant(IntToStr(Run.Session.PayYear))}))
    Text = AdsTableAllw->FieldByName("DESC")->AsString();
}

void TQRJNDia::ppReport1PreviewFormCreate(TObject* Sender) { ShowPreviewMaximised(Sender, "Journal Report"); }

void TQRJNDia::ppReport2PreviewFormCreate(TObject* Sender) { ShowPreviewMaximised(Sender, "Checking Report"); }
