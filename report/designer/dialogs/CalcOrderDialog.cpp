/*
 * Lets the user reorder and rename a report's variables band by band, working on the variables
 * themselves and not on copies. ReportAssigned records the order and name of each one before the
 * user changes anything, and the arrow buttons then go through MoveSelected, while dragging and
 * renaming happen in the explorer's list. OK therefore has nothing left to write. Closing in
 * another way runs RestoreOrders, which puts the recorded state back.
 */
#include "report/designer/dialogs/CalcOrderDialog.h"

#include <algorithm>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Panel.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/designer/toolwindows/ListBuilders.h"
#include "report/designer/toolwindows/ReportExplorer.h"
#include "report/designer/toolwindows/TreeBuilders.h"
#include "report/engine/Band.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Variable.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

namespace {

// The bands in the tree, the chosen band's variables in the list; the list can be reordered
// by dragging and its items renamed in place.
class TCalcOrderExplorer : public TppCustomReportExplorer {
 public:
  explicit TCalcOrderExplorer(TWinControl* aParent) : TppCustomReportExplorer(aParent, false) {
    TreeView()->SetAutoOpen(false);
    TppReportListView* list = ListView();
    list->SetAllowDragReorder(true);
    list->SetReadOnly(false);
    SetTreeBuilder(std::make_unique<TppReportBandTreeBuilder>(TreeView()));
    SetListBuilder(std::make_unique<TppVariableListBuilder>(list));
    // Takes the parent's width as it is now, so the panel must have its size before the explorer
    // is made.
    TreePanel()->SetWidth(aParent->Width() / 2);
  }
};

// A 7 by 4 triangle pointing up or down, on a transparent (olive) ground.
void DrawArrowGlyph(TSpeedButton* aButton, bool aUp) {
  TBitmap glyph;
  glyph.SetSize(9, 6);
  TCanvas* canvas = glyph.Canvas();
  canvas->Brush()->SetColor(clOlive);
  canvas->FillRect(TRect{0, 0, 9, 6});
  // For up, row 0 lies at y 4 with x from 1 to 7, and row 3 at y 1 with x 4 alone; for down the
  // rows run from y 1 to y 4. A border of one olive pixel remains all round.
  for (int row = 0; row < 4; ++row) {
    // The widest row at the base: the point at the top for up.
    const int y = aUp ? 4 - row : 1 + row;
    for (int x = 1 + row; x <= 7 - row; ++x) canvas->SetPixel(x, y, clBlack);
  }
  aButton->SetGlyph(&glyph);
}

}  // namespace

TppCalcOrderDialog::TppCalcOrderDialog(TComponent* aOwner) : TppCustomCalcOrderDialog(aOwner) {
  SetBorderStyle(bsDialog);
  SetClientWidth(361);
  SetClientHeight(260);
  SetPosition(poScreenCenter);
  Panel1 = ppPlaceControl<TPanel>(this, this, 0, 0, 313, 209);
  Panel1->SetBevelOuter(bvNone);
  Panel1->SetCaption(String());
  spbMoveUp = ppPlaceControl<TSpeedButton>(this, this, 324, 72, 25, 17);
  DrawArrowGlyph(spbMoveUp, true);
  spbMoveUp->OnClick = TNotifyEvent(this, &TppCalcOrderDialog::spbMoveUpClick);
  lblOrder = ppPlaceControl<TLabel>(this, this, 324, 94, 25, 13);
  lblOrder->SetVisible(false);
  spbMoveDown = ppPlaceControl<TSpeedButton>(this, this, 324, 112, 25, 17);
  DrawArrowGlyph(spbMoveDown, false);
  spbMoveDown->OnClick = TNotifyEvent(this, &TppCalcOrderDialog::spbMoveDownClick);
  btnOK = ppPlaceControl<TButton>(this, this, 196, 224, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnCancel = ppPlaceControl<TButton>(this, this, 278, 224, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->OnClick = TNotifyEvent(this, &TppCalcOrderDialog::btnCancelClick);
  // Needs Panel1 as its parent and must exist before LanguageChanged, which sets the explorer's
  // captions.
  explorer_ = std::make_unique<TCalcOrderExplorer>(Panel1);
  TppReportListView* list = explorer_->ListView();
  if (list->Columns()->Count() > 0) static_cast<TListColumn*>(list->Columns()->Items(0))->SetWidth(list->Width() - 5);
  LanguageChanged();
}

// Defined here, where ReportExplorer.h is included, because destroying explorer_ needs its
// complete type.
TppCalcOrderDialog::~TppCalcOrderDialog() = default;

void TppCalcOrderDialog::LanguageChanged() {
  SetCaption(ppLoadStr(656));
  lblOrder->SetCaption(ppLoadStr(255));
  explorer_->SetTreeCaption(ppLoadStr(657));
  explorer_->SetListCaption(ppLoadStr(658));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
}

void TppCalcOrderDialog::ReportAssigned() {
  auto* report = dynamic_cast<TppCustomReport*>(Report());
  if (!report) return;
  report_ = report;
  explorer_->SetReport(report);
  // The records belong to the report just assigned, so those of an earlier one are dropped first.
  saved_.clear();
  for (int b = 0; b < report->BandCount(); ++b) {
    TppBand* band = report->GetBand(b);
    for (int v = 0; v < band->GetVariableCount(); ++v)
      if (auto* variable = dynamic_cast<TppVariable*>(band->GetVariable(v)))
        saved_[variable] = {variable->CalcOrder(), variable->UserName()};
  }
}

void TppCalcOrderDialog::SetBand(TObject* aBand) { explorer_->TreeView()->SelectObject(aBand); }

TObject* TppCalcOrderDialog::GetBand() { return explorer_->TreeView()->GetSelectedObject(); }

// Moves the selected variable by aDelta if the result is still a place in the list: with 3 items,
// order 2 plus 1 is 3, past the last place, and is ignored. After the rebuild the variable is
// selected again, so that repeated clicks keep moving the same one.
void TppCalcOrderDialog::MoveSelected(Integer aDelta) {
  TppReportListView* list = explorer_->ListView();
  auto* variable = dynamic_cast<TppVariable*>(list->GetSelectedObject());
  if (!variable) return;
  const Integer order = variable->CalcOrder() + aDelta;
  if (order < 0 || order > list->Items()->Count() - 1) return;
  variable->SetCalcOrder(order);
  list->Rebuild();
  list->SelectObject(variable);
}

void TppCalcOrderDialog::spbMoveUpClick(TObject*) { MoveSelected(-1); }
void TppCalcOrderDialog::spbMoveDownClick(TObject*) { MoveSelected(1); }

void TppCalcOrderDialog::btnCancelClick(TObject*) { RestoreOrders(); }

// The close box and Alt+F4 end the dialog as Cancel does.
void TppCalcOrderDialog::DoClose(TCloseAction& Action) {
  TppCustomCalcOrderDialog::DoClose(Action);
  // With caNone the dialog stays open, so the changes stay too. After Cancel this can be a second
  // run, which sets the same orders again and finds no changed names.
  if (Action != caNone && ModalResult() != mrOk) RestoreOrders();
}

// Goes through the variables the report has now and looks each up in saved_, so the pointer of one
// removed meanwhile is never followed, and one added meanwhile is passed over.
void TppCalcOrderDialog::RestoreOrders() {
  if (!report_) return;
  std::vector<std::pair<TppVariable*, const String*>> renamed;
  for (int b = 0; b < report_->BandCount(); ++b) {
    TppBand* band = report_->GetBand(b);
    // Collected first and placed after the loop, since SetCalcOrder may rearrange the list that
    // GetVariable is walking.
    std::vector<std::pair<Integer, TppVariable*>> saved;
    for (int v = 0; v < band->GetVariableCount(); ++v) {
      auto* variable = dynamic_cast<TppVariable*>(band->GetVariable(v));
      const auto found = variable ? saved_.find(variable) : saved_.end();
      if (found == saved_.end()) continue;
      saved.emplace_back(found->second.order, variable);
      if (variable->UserName() != found->second.userName) renamed.emplace_back(variable, &found->second.userName);
    }
    // Placed from the front, each in turn: the ones placed before stay where they are.
    std::stable_sort(saved.begin(), saved.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Say A, B, C were recorded at 0, 1, 2 and now stand as C, A, B: A to 0 gives A, C, B, then B
    // to 1 gives A, B, C, and C is already at 2.
    for (const auto& [order, variable] : saved) variable->SetCalcOrder(order);
  }
  // Names swapped in the list hold each other's old names: all of them leave their new names
  // first (for names no one holds), so that each old name is free to take back.
  for (std::size_t i = 0; i < renamed.size(); ++i) {
    // The index keeps the passing names apart: CalcOrderRestore0_, CalcOrderRestore1_ and so on.
    // The renamed variables of all bands are gathered before this, so a swap between two bands is
    // undone as well.
    const String passing = "CalcOrderRestore" + IntToStr(static_cast<Integer>(i)) + "_";
    renamed[i].first->SetUserName(passing);
  }
  for (const auto& [variable, userName] : renamed) variable->SetUserName(*userName);
}

void RegisterCalcOrderDialogClasses() {
  RegisterReplaceableForm(TppCustomCalcOrderDialog::StaticClass(), TppCalcOrderDialog::StaticClass());
}

void UnregisterCalcOrderDialogClasses() { UnregisterReplaceableForm(TppCustomCalcOrderDialog::StaticClass()); }
