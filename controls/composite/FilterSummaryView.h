// The read-only summary of a search form's criteria: one grid row per criterion with its field,
// search type and value.
#pragma once

#include <vector>

#include "controls/composite/FilterDialog.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grids.h"

class TBitBtn;
class TButton;
class TStringGrid;

class TwwFilterDialogView : public TForm {
  KOVAR_CLASS(TwwFilterDialogView, TForm)
 public:
  explicit TwwFilterDialogView(TComponent* AOwner);
  ~TwwFilterDialogView() override;

  TStringGrid* StringGrid1 = nullptr;
  TBitBtn* CancelBtn = nullptr;
  TButton* OKButton = nullptr;

  // Fills the grid from the criteria (the header row first).
  void ShowCriteria(TwwFilterDialog* Dialog, const std::vector<TwwFieldInfo>& Criteria);
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void StringGrid1DrawCell(TObject* Sender, Integer ACol, Integer ARow, TRect Rect, TGridDrawState State);
  void StringGrid1Enter(TObject* Sender);
  void ApplyFontStyle();

 private:
  // Hiding the editor hands the focus back to the grid, which enters it again.
  bool makingEditorReadOnly_ = false;
};

// The caption of a match type as the search form's radio items show it, without the accelerator;
// empty for a range and the others.
String MatchTypeText(TwwFilterMatchType MatchType);
// Shows the criteria in the summary form, modally, and frees it.
void ShowFilterSummary(TwwFilterDialog* Dialog, const std::vector<TwwFieldInfo>& Criteria);
