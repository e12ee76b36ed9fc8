// TCustomComboBox and TComboBox over a Qt combo box: an edit with a drop-down list
// (csDropDown), a list only (csDropDownList), owner-drawn lists, answering the combo box
// messages (the CB_ family).
#pragma once

#include <memory>

#include "platform/gui/ListBox.h"

// The values are those of the Win32 combo box messages, so senders may use the usual numbers.
constexpr Cardinal CB_GETEDITSEL = 0x0140, CB_LIMITTEXT = 0x0141, CB_SETEDITSEL = 0x0142,
                   CB_ADDSTRING = 0x0143, CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146,
                   CB_GETCURSEL = 0x0147, CB_GETLBTEXT = 0x0148, CB_GETLBTEXTLEN = 0x0149,
                   CB_INSERTSTRING = 0x014A, CB_RESETCONTENT = 0x014B, CB_FINDSTRING = 0x014C,
                   CB_SELECTSTRING = 0x014D, CB_SETCURSEL = 0x014E, CB_SHOWDROPDOWN = 0x014F,
                   CB_GETITEMDATA = 0x0150, CB_SETITEMDATA = 0x0151, CB_SETITEMHEIGHT = 0x0153,
                   CB_GETITEMHEIGHT = 0x0154, CB_GETDROPPEDSTATE = 0x0157,
                   CB_FINDSTRINGEXACT = 0x0158, CB_GETDROPPEDWIDTH = 0x015F,
                   CB_SETDROPPEDWIDTH = 0x0160;
// Equal to the -1 that CB_GETCURSEL answers when nothing is chosen.
constexpr LRESULT CB_ERR = -1;

// The first two styles have an edit and the others do not; the two owner-drawn ones give the list
// a row delegate that paints through DrawItem.
KOVAR_ENUM_TYPE(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed,
                csOwnerDrawVariable)

class QComboBox;

// The control's state lives in its own fields and outlasts the widget, so each setter must work
// with combo_ null and leave the value where CreateWidget or CreateWindowHandleDone picks it up.
class TCustomComboBox : public TWinControl {
  KOVAR_CLASS(TCustomComboBox, TWinControl)

  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;

  TStrings* Items() const;
  void SetItems(TStrings* value);
  // Reads -1 when nothing is chosen, which includes any text the user has typed.
  Integer ItemIndex() const { return itemIndex_; }
  // -1 clears; other indexes outside the items are ignored, as the combo box does.
  void SetItemIndex(Integer value);
  TComboBoxStyle Style() const { return style_; }
  // A different style recreates the window; the same one does nothing.
  void SetStyle(TComboBoxStyle value);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  Integer DropDownCount() const { return dropDownCount_; }
  // Values below 1 are raised to 1.
  void SetDropDownCount(Integer value);
  bool DroppedDown() const { return droppedDown_; }
  void SetDroppedDown(bool value);
  Integer ItemHeight() const { return itemHeight_; }
  // Zero and negative heights are ignored.
  void SetItemHeight(Integer value);
  Integer MaxLength() const { return maxLength_; }
  void SetMaxLength(Integer value);
  TEditCharCase CharCase() const { return charCase_; }
  // Applies to what is typed from now on; the present text is not converted.
  void SetCharCase(TEditCharCase value) { charCase_ = value; }
  // The canvas of drawing_, the painter that PaintItem passes on, so OnDrawItem handlers draw
  // here.
  TCanvas* Canvas() const { return drawing_->Canvas(); }
  void Clear();

  // Raised when the user picks an item, after Click, or types in the edit; SetItemIndex does not
  // raise it.
  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  // After the drop-down list has closed, the chosen item (if any) already current.
  TNotifyEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;
  // Asked only for csOwnerDrawVariable; Height arrives holding ItemHeight and keeps it unless the
  // handler changes it.
  TMeasureItemEvent OnMeasureItem;

  static void Publish(TPublisher<TCustomComboBox>& p);

 protected:
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  // Relies on combo_, which CreateWidget has set by then.
  void CreateWindowHandleDone() override;
  // Detaches the signals and callbacks before the base class destroys the window, since they
  // capture this control.
  void DestroyWnd() override;
  virtual void Change();
  virtual void DropDown();
  virtual void CloseUp();
  virtual void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State);
  virtual void MeasureItem(Integer Index, Integer& Height);

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CB_ADDSTRING, CBAddString)
    KOVAR_MESSAGE(CB_INSERTSTRING, CBInsertString)
    KOVAR_MESSAGE(CB_DELETESTRING, CBDeleteString)
    KOVAR_MESSAGE(CB_RESETCONTENT, CBResetContent)
    KOVAR_MESSAGE(CB_GETCOUNT, CBGetCount)
    KOVAR_MESSAGE(CB_GETCURSEL, CBGetCurSel)
    KOVAR_MESSAGE(CB_SETCURSEL, CBSetCurSel)
    KOVAR_MESSAGE(CB_GETLBTEXT, CBGetLBText)
    KOVAR_MESSAGE(CB_GETLBTEXTLEN, CBGetLBTextLen)
    KOVAR_MESSAGE(CB_FINDSTRING, CBFindString)
    KOVAR_MESSAGE(CB_FINDSTRINGEXACT, CBFindStringExact)
    KOVAR_MESSAGE(CB_SELECTSTRING, CBSelectString)
    KOVAR_MESSAGE(CB_SHOWDROPDOWN, CBShowDropDown)
    KOVAR_MESSAGE(CB_GETDROPPEDSTATE, CBGetDroppedState)
    KOVAR_MESSAGE(CB_GETITEMDATA, CBGetItemData)
    KOVAR_MESSAGE(CB_SETITEMDATA, CBSetItemData)
    KOVAR_MESSAGE(CB_GETITEMHEIGHT, CBGetItemHeight)
    KOVAR_MESSAGE(CB_SETITEMHEIGHT, CBSetItemHeight)
    KOVAR_MESSAGE(CB_LIMITTEXT, CBLimitText)
    KOVAR_MESSAGE(CM_TEXTCHANGED, CMTextChanged)
    KOVAR_MESSAGE(WM_GETDLGCODE, WMGetDlgCode)
    KOVAR_MESSAGE(WM_LBUTTONDOWN, WMLButtonDown)
    KOVAR_MESSAGE(WM_LBUTTONDBLCLK, WMLButtonDblClk)
  KOVAR_END_MESSAGE_MAP

  void CBAddString(TMessage& Message);
  void CBInsertString(TMessage& Message);
  void CBDeleteString(TMessage& Message);
  void CBResetContent(TMessage& Message);
  void CBGetCount(TMessage& Message);
  void CBGetCurSel(TMessage& Message);
  void CBSetCurSel(TMessage& Message);
  void CBGetLBText(TMessage& Message);
  void CBGetLBTextLen(TMessage& Message);
  void CBFindString(TMessage& Message);
  void CBFindStringExact(TMessage& Message);
  void CBSelectString(TMessage& Message);
  void CBShowDropDown(TMessage& Message);
  void CBGetDroppedState(TMessage& Message);
  void CBGetItemData(TMessage& Message);
  void CBSetItemData(TMessage& Message);
  void CBGetItemHeight(TMessage& Message);
  void CBSetItemHeight(TMessage& Message);
  void CBLimitText(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);

 private:
  // Rebuilds the widget's list, selection and edit text from the fields; does nothing without a
  // widget.
  void Reload();
  void ReleaseCaptureToList();
  void PaintItem(QPainter* painter, const QRect& rect, int row, TOwnerDrawState state);
  // Read in CreateWidget, so the answer takes effect when the widget is made.
  bool Editable() const { return style_ == csDropDown || style_ == csSimple; }

  // Owns the strings and is never null; its callbacks, set in the constructor, capture this
  // control.
  std::unique_ptr<detail::TItemStrings> items_;
  std::unique_ptr<detail::TOwnerDrawPainter> drawing_;
  // Not owned: set by CreateWidget, null before it and again after DestroyWnd.
  QComboBox* combo_ = nullptr;
  // A position in items_, or -1 for none; inserts and deletes shift it so that it stays on the
  // same item.
  Integer itemIndex_ = -1;
  TComboBoxStyle style_ = csDropDown;
  bool sorted_ = false;
  Integer dropDownCount_ = 8;
  // Follows the widget's popup calls through OnPopup, so it is also right when the user opens or
  // closes the list.
  bool droppedDown_ = false;
  Integer itemHeight_ = 16;
  // 0 for no limit; never negative.
  Integer maxLength_ = 0;
  TEditCharCase charCase_ = ecNormal;
  // True while this class itself updates the text or the widget. It is a plain flag, not a
  // counter: an inner section that clears it also ends the outer one's guard, so guarded sections
  // must not nest.
  bool syncing_ = false;
};

class TComboBox : public TCustomComboBox {
  KOVAR_CLASS(TComboBox, TCustomComboBox)
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};
