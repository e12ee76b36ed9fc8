// An edit that positions a dataset while the user types: after a pause in typing the dataset
// moves to the first record whose search field starts with the text, and, when asked, the rest
// of the found value stands selected behind the caret. Bound to a data source, not a field.
//
// The typing search (`controls/composite/IncrementalSearch.h`) waits on a real window timer it
// owns; its interval is the pause, so tests read the chosen delay there. The text a search ran for
// is kept after the search (completion included), so an unchanged text never searches again. Its
// enabled frame is drawn on the edit's paint layer: over the window's own text while focused, the
// whole look (text at the frame's offsets, nothing erased when see-through) while not.
//
// `TwwIncrementalSearch`, the edit that positions a dataset while the user types: one search after
// a pause (`SearchDelay`, else 100 ms on a local table, else 200 ms), never twice for one text, by
// key on a table's index, by value or `Locate` on other datasets (a text the field cannot take
// answers false without moving), the found value's rest shown selected (`ShowMatchText`), picture
// masks of its own or of the search field; an enabled frame paints the text itself while unfocused
// (see-through, in `NonFocusTransparentFontColor`).
#pragma once

#include <memory>

#include "controls/foundation/EditFrame.h"
#include "controls/foundation/EditLookLayer.h"
#include "platform/data/DataLink.h"
#include "platform/gui/Edit.h"

class TDataSet;
class TDataSource;
class TTimer;
class TwwIncrementalSearch;

using TwwAfterSearchEvent = TMethodRef<void(TwwIncrementalSearch* Sender, bool MatchFound)>;

namespace IncrementalSearchWarnings {
// Followed by the control's Name.
inline constexpr const char* NoDataSource = "DataSource not defined - object ";
inline constexpr const char* NoDataSet = "Dataset not defined for DataSource";
}  // namespace IncrementalSearchWarnings

class TwwIncrementalSearch : public TCustomEdit {
  KOVAR_CLASS(TwwIncrementalSearch, TCustomEdit)

  explicit TwwIncrementalSearch(TComponent* AOwner);
  ~TwwIncrementalSearch() override;

  TDataSource* DataSource() const { return dataLink_->DataSource(); }
  void SetDataSource(TDataSource* Value) { dataLink_->SetDataSource(Value); }
  bool ShowMatchText() const { return showMatchText_; }
  void SetShowMatchText(bool Value) { showMatchText_ = Value; }
  const String& SearchField() const { return searchField_; }
  void SetSearchField(const String& Value) { searchField_ = Value; }
  const String& PictureMask() const { return pictureMask_; }
  void SetPictureMask(const String& Value) { pictureMask_ = Value; }
  bool PictureMaskAutoFill() const { return pictureMaskAutoFill_; }
  void SetPictureMaskAutoFill(bool Value) { pictureMaskAutoFill_ = Value; }
  bool PictureMaskFromField() const { return pictureMaskFromField_; }
  void SetPictureMaskFromField(bool Value) { pictureMaskFromField_ = Value; }
  Integer SearchDelay() const { return searchDelay_; }
  void SetSearchDelay(Integer Value) { searchDelay_ = Value; }
  TwwEditFrame* Frame() const { return frame_.get(); }
  void SetFrame(TwwEditFrame* Value) { frame_->Assign(Value); }
  // The pause timer (its Interval is the pause the next search waits).
  TTimer* SearchTimer() const { return timer_; }

  TwwAfterSearchEvent OnAfterSearch;

  // One search with the current text.
  void DoSearch();
  // A pending search runs now, unless the text was searched already.
  void TimerExpired(TObject* Sender);
  // The field whose picture mask applies to typing.
  String GetSearchFieldName();
  void SetSearchFieldName(const String& Name) { searchField_ = Name; }
  // Empties the text and forgets the last search.
  void Clear() override;

  // The frame is see-through and active, outside a designed form.
  bool IsTransparent();
  virtual void SetEditRect();
  void Invalidate() override;

  static void Publish(TPublisher<TwwIncrementalSearch>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_ENTER, CMEnter)
    KOVAR_MESSAGE(CM_EXIT, CMExit)
    KOVAR_MESSAGE(CN_KEYDOWN, CNKeyDown)
    KOVAR_MESSAGE(CM_TEXTCHANGED, CMLookChanged)
    KOVAR_MESSAGE(CM_ENABLEDCHANGED, CMLookChanged)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMLookChanged)
    KOVAR_MESSAGE(CM_COLORCHANGED, CMLookChanged)
    KOVAR_MESSAGE(WM_SIZE, WMSize)
  KOVAR_END_MESSAGE_MAP
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void CNKeyDown(TMessage& Message);
  void CMLookChanged(TMessage& Message);
  void WMSize(TMessage& Message);

 private:
  // The delay for the next pause: SearchDelay, a shorter one for local tables, else the timer's.
  void StartPause(TDataSet* DataSet);
  bool SearchBDEDataSet(TDataSet* DataSet, String& Field, bool& ResultFromField, bool& Found);
  void ShowCompletion(TDataSet* DataSet, const String& Field, bool ResultFromField);
  // An enabled frame is drawn over the edit window; unfocused, the whole look is drawn there.
  void UpdatePaintLayer();
  void PaintLayer(TCanvas* Canvas);

  std::unique_ptr<TDataLink> dataLink_;
  Integer baseDelay_ = 200;
  TTimer* timer_ = nullptr;  // owned as a component
  bool showMatchText_ = false;
  String lastSearchedText_;
  String searchField_;
  String pictureMask_;
  bool pictureMaskAutoFill_ = true;
  bool pictureMaskFromField_ = false;
  std::unique_ptr<TwwEditFrame> frame_;
  bool focused_ = false;
  Integer searchDelay_ = 0;
  TEditLookLayer paintLayer_{[this](TCanvas* Canvas) { PaintLayer(Canvas); }};
};
