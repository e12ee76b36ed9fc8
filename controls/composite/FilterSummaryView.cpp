/*
 * Shows search criteria as a three-column table of field, kind of search and value in a modal
 * window. ShowFilterSummary makes a view, has ShowCriteria turn the criteria into grid cells, and
 * runs it until the user closes it. The constructor must come first, since it builds the grid that
 * the other methods write to. Labels and font style come from GlobalIntl, and the criteria are
 * only read, so a caller's list stays as it was.
 */
#include "controls/composite/FilterSummaryView.h"

#include <memory>

#include "controls/foundation/Intl.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Grids.h"
#include "platform/gui/Screen.h"

namespace {

Integer SummaryScaled(Integer Value) { return ScaleForPixelsPerInch(Value, Screen->PixelsPerInch()); }

// Labels made for radio buttons and tabs mark their shortcut key with "&", which would show as
// plain text in a grid cell. Each "&" is dropped, so "E&xact" gives "Exact" and a doubled "&&"
// leaves nothing.
String SummaryWithoutAccelerator(const String& Text) {
  String result;
  for (char c : Text)
    if (c != '&') result += c;
  return result;
}

}  // namespace

// A range has no text here and gives an empty string; ShowCriteria takes its label from
// ByRangeLabel instead.
String MatchTypeText(TwwFilterMatchType MatchType) {
  const TwwFilterDialogIntl& t = *GlobalIntl->FilterDialog();
  switch (MatchType) {
    case fdMatchStart:
      return SummaryWithoutAccelerator(t.MatchStartLabel);
    case fdMatchAny:
      return SummaryWithoutAccelerator(t.MatchAnyLabel);
    case fdMatchExact:
      return SummaryWithoutAccelerator(t.MatchExactLabel);
    default:
      return {};
  }
}

TwwFilterDialogView::TwwFilterDialogView(TComponent* AOwner) : TForm(AOwner) {
  CreateNew();
  SetName("wwFilterDialogView");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetCaption("Show Search Summary");
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  Font()->SetStyle(TFontStyles{fsBold});
  SetClientWidth(481);
  SetClientHeight(206);
  StringGrid1 = new TStringGrid(this);
  StringGrid1->SetParent(this);
  StringGrid1->SetBounds(9, 9, 464, 154);
  StringGrid1->SetColCount(3);
  StringGrid1->SetFixedCols(0);
  StringGrid1->SetRowCount(8);
  StringGrid1->SetDefaultRowHeight(18);
  StringGrid1->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing});
  StringGrid1->SetScrollBars(ssNone);
  StringGrid1->SetTabStop(false);
  StringGrid1->OnDrawCell = TDrawCellEvent(this, &TwwFilterDialogView::StringGrid1DrawCell);
  StringGrid1->OnEnter = TNotifyEvent(this, &TwwFilterDialogView::StringGrid1Enter);
  CancelBtn = new TBitBtn(this);
  CancelBtn->SetParent(this);
  CancelBtn->SetKind(bkCancel);
  // A top of 302 lies below the client height of 206, so this button is out of view.
  CancelBtn->SetBounds(200, 302, 75, 25);
  OnShow = TNotifyEvent(this, &TwwFilterDialogView::FormShow);

  // The column widths add up to 457 of the grid's 464 before scaling, which leaves 7 for grid
  // lines and border.
  SetWidth(SummaryScaled(489));
  StringGrid1->SetWidth(SummaryScaled(464));
  StringGrid1->SetColWidths(0, SummaryScaled(120));
  StringGrid1->SetColWidths(1, SummaryScaled(140));
  StringGrid1->SetColWidths(2, SummaryScaled(197));
  OKButton = GlobalIntl->CreateDialogButton(this, bkOK);
  OKButton->SetTabOrder(0);
  // Placed from the grid's bottom edge and the form's width, so both must have their final size by
  // now.
  OKButton->SetTop(StringGrid1->Top() + StringGrid1->Height() + SummaryScaled(9));
  OKButton->SetLeft((Width() - OKButton->Width()) / 2);
  OKButton->SetVisible(true);
  // Called directly and last, because it writes the header cells of the grid made above.
  FormCreate(this);
}

TwwFilterDialogView::~TwwFilterDialogView() = default;

void TwwFilterDialogView::FormCreate(TObject*) {
  const TwwFilterDialogIntl& t = *GlobalIntl->FilterDialog();
  StringGrid1->SetCells(0, 0, t.SummaryFieldLabel);
  StringGrid1->SetCells(1, 0, t.SummarySearchLabel);
  StringGrid1->SetCells(2, 0, t.SummaryValueLabel);
  if (!t.SummaryCaption.empty()) SetCaption(t.SummaryCaption);
}

// Replaces the bold style set in the constructor with the application-wide one just before the
// form appears.
void TwwFilterDialogView::FormShow(TObject*) { ApplyFontStyle(); }

void TwwFilterDialogView::ApplyFontStyle() { Font()->SetStyle(GlobalIntl->DialogFontStyle()); }

// Expects a freshly made view: rows are added but not removed or cleared, so a shorter second list
// would leave old rows below it. Dialog may be null; a negated list of values then goes without
// its parentheses.
void TwwFilterDialogView::ShowCriteria(TwwFilterDialog* Dialog, const std::vector<TwwFieldInfo>& Criteria) {
  const TwwFilterDialogIntl& t = *GlobalIntl->FilterDialog();
  // The extra row is the header. Seven criteria fit the initial 8 rows; nine raise the count to
  // 10.
  if (static_cast<Integer>(Criteria.size()) + 1 > StringGrid1->RowCount())
    StringGrid1->SetRowCount(static_cast<Integer>(Criteria.size()) + 1);
  for (size_t i = 0; i < Criteria.size(); ++i) {
    const TwwFieldInfo& info = Criteria[i];
    const auto row = static_cast<Integer>(i + 1);
    if (info.MatchType == fdMatchRange) {
      String text;
      // Either end may be missing: 5 and 10 give ">=5, <=10", a maximum of 10 alone gives "<=10",
      // and two empty ends leave the cell empty.
      if (!info.MinValue.empty()) text = ">=" + info.MinValue;
      if (!info.MaxValue.empty()) text += (text.empty() ? "" : ", ") + String("<=") + info.MaxValue;
      StringGrid1->SetCells(0, row, info.DisplayLabel);
      StringGrid1->SetCells(1, row, SummaryWithoutAccelerator(t.ByRangeLabel));
      StringGrid1->SetCells(2, row, text);
    } else if (info.MatchType == fdMatchStart || info.MatchType == fdMatchAny || info.MatchType == fdMatchExact) {
      String value = info.FilterValue;
      if (info.NonMatching) {
        // An operator found in the value means several alternatives. The parentheses then show
        // that the negation covers them all, not just the first.
        const bool list = Dialog && !Dialog->DetectValueOperator(value).empty();
        value = list ? t.ViewSummaryNotText + " (" + value + ")" : t.ViewSummaryNotText + " " + value;
      }
      StringGrid1->SetCells(0, row, info.DisplayLabel);
      StringGrid1->SetCells(1, row, MatchTypeText(info.MatchType));
      StringGrid1->SetCells(2, row, value);
    }
  }
  if (!t.SummaryCaption.empty()) SetCaption(t.SummaryCaption);
}

// The header row keeps the grid's own drawing. Other cells are painted over in black on white
// whatever their state, so a selected cell looks like the rest.
void TwwFilterDialogView::StringGrid1DrawCell(TObject*, Integer ACol, Integer ARow, TRect Rect, TGridDrawState) {
  if (ARow == 0) return;
  TCanvas* canvas = StringGrid1->Canvas();
  canvas->Brush()->SetColor(clWhite);
  canvas->Font()->SetColor(clBlack);
  canvas->FillRect(Rect);
  canvas->TextRect(Rect, Rect.Left + 2, Rect.Top + 2, StringGrid1->Cells(ACol, ARow));
}

// The grid allows editing, so its cell editor is made read-only on entry. The editor may not exist
// until editor mode has been on, hence the switch on and off around the change.
void TwwFilterDialogView::StringGrid1Enter(TObject*) {
  if (makingEditorReadOnly_) return;
  makingEditorReadOnly_ = true;
  // Turning the editor on can move the focus and bring this handler up again, which the flag
  // stops. The destructor clears it on leaving, even by an exception.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{makingEditorReadOnly_};
  StringGrid1->SetEditorMode(true);
  if (TInplaceEdit* editor = StringGrid1->InplaceEditor()) editor->SetReadOnly(true);
  StringGrid1->SetEditorMode(false);
}

// The view is freed on return, also when filling or showing it throws, so each call starts with an
// empty grid.
void ShowFilterSummary(TwwFilterDialog* Dialog, const std::vector<TwwFieldInfo>& Criteria) {
  std::unique_ptr<TwwFilterDialogView> view(new TwwFilterDialogView(Application));
  view->ShowCriteria(Dialog, Criteria);
  view->ShowModal();
}
