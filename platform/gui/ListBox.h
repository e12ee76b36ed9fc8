// TCustomListBox and TListBox: a list of strings over a Qt list widget, answering the list
// box messages (LB_…), with owner drawing through OnDrawItem and OnMeasureItem on our canvas.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Edit.h"
#include "platform/gui/OwnerDraw.h"
#include "platform/gui/WinControl.h"

// These are the Windows message numbers, so code that sends standard list box messages reaches
// this control unchanged. Each one has an entry in the message map of TCustomListBox; a new number
// needs an entry there and a handler as well.
constexpr Cardinal LB_ADDSTRING = 0x0180, LB_INSERTSTRING = 0x0181, LB_DELETESTRING = 0x0182,
                   LB_RESETCONTENT = 0x0184, LB_SETSEL = 0x0185, LB_SETCURSEL = 0x0186,
                   LB_GETSEL = 0x0187, LB_GETCURSEL = 0x0188, LB_GETTEXT = 0x0189,
                   LB_GETTEXTLEN = 0x018A, LB_GETCOUNT = 0x018B, LB_SELECTSTRING = 0x018C,
                   LB_GETTOPINDEX = 0x018E, LB_FINDSTRING = 0x018F, LB_GETSELCOUNT = 0x0190,
                   LB_SETTOPINDEX = 0x0197, LB_GETITEMRECT = 0x0198, LB_GETITEMDATA = 0x0199,
                   LB_SETITEMDATA = 0x019A, LB_SETITEMHEIGHT = 0x01A0,
                   LB_GETITEMHEIGHT = 0x01A1, LB_FINDSTRINGEXACT = 0x01A2,
                   LB_ITEMFROMPOINT = 0x01A9;
// Signed on purpose: as an LRESULT it compares equal to an index of -1, while the message numbers
// above are unsigned.
constexpr LRESULT LB_ERR = -1;
// Each style is a single bit, so they combine with a bitwise or: LBS_NOTIFY, LBS_SORT and
// LBS_NOINTEGRALHEIGHT together give 0x0103.
constexpr Cardinal LBS_NOTIFY = 0x0001, LBS_SORT = 0x0002, LBS_OWNERDRAWFIXED = 0x0010,
                   LBS_OWNERDRAWVARIABLE = 0x0020, LBS_HASSTRINGS = 0x0040,
                   LBS_NOINTEGRALHEIGHT = 0x0100, LBS_MULTIPLESEL = 0x0008,
                   LBS_EXTENDEDSEL = 0x0800;

KOVAR_ENUM_TYPE(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable)
using TDrawItemEvent = TMethodRef<void(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TMethodRef<void(TWinControl* Control, Integer Index, Integer& Height)>;

namespace detail {
// Only declared here, so this header cannot create or delete one; code that does needs the full
// definition.
class TItemStrings;
}
// The Qt classes appear below only as pointers and references, so declarations are enough and
// users of this header do not pull in Qt's.
class QListWidget;
class QPainter;
class QRect;

class TCustomListBox : public TWinControl {
  KOVAR_CLASS(TCustomListBox, TWinControl)

  explicit TCustomListBox(TComponent* AOwner);
  // Has to be defined where detail::TItemStrings is complete, because destroying items_ deletes
  // one. Defaulting it here would not compile for users of the header.
  ~TCustomListBox() override;

  TStrings* Items() const;
  void SetItems(TStrings* value);
  Integer ItemIndex();
  void SetItemIndex(Integer value);
  Integer TopIndex();
  void SetTopIndex(Integer value);
  bool Selected(Integer index);
  void SetSelected(Integer index, bool value);
  Integer SelCount();
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool value);
  bool ExtendedSelect() const { return extendedSelect_; }
  // Stores the flag and does nothing else, unlike SetMultiSelect, which is defined out of line.
  void SetExtendedSelect(bool value) { extendedSelect_ = value; }
  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle value);
  Integer ItemHeight() const { return itemHeight_; }
  void SetItemHeight(Integer value);
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  // Dereferences drawing_ without a test, so drawing_ must be set for as long as anyone may ask
  // for the canvas. The canvas is reached through that painter and should not be kept beyond the
  // life of the control.
  TCanvas* Canvas() const { return drawing_->Canvas(); }
  // The item at a client point, or -1 (Existing) / the count (not Existing) below the last.
  Integer ItemAtPos(TPoint Pos, bool Existing);
  TRect ItemRect(Integer Index);
  TRect ClientRect() const override;
  void Clear();

  TNotifyEvent OnChange;  // after the user moves the selection (the class library's OnClick)
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  static void Publish(TPublisher<TCustomListBox>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void CreateWindowHandleDone() override;
  void DestroyWnd() override;
  void BoundsChanged() override;
  // Takes what TDrawItemEvent takes except the control, which is this object. A descendant can
  // override it to draw rows without assigning an event handler.
  virtual void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State);
  // Height is a reference: an override that does not write to it leaves the caller's value
  // standing.
  virtual void MeasureItem(Integer Index, Integer& Height);
  // Takes an index because rows may differ in height under lbOwnerDrawVariable, while ItemHeight
  // returns the one stored number.
  Integer HeightOf(Integer index);

  // Ties message numbers to the handlers declared below. Each handler gets the message by
  // reference, so its answer goes back in the message itself and not as a return value.
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(LB_ADDSTRING, LBAddString)
    KOVAR_MESSAGE(LB_INSERTSTRING, LBInsertString)
    KOVAR_MESSAGE(LB_DELETESTRING, LBDeleteString)
    KOVAR_MESSAGE(LB_RESETCONTENT, LBResetContent)
    KOVAR_MESSAGE(LB_SETSEL, LBSetSel)
    KOVAR_MESSAGE(LB_SETCURSEL, LBSetCurSel)
    KOVAR_MESSAGE(LB_GETSEL, LBGetSel)
    KOVAR_MESSAGE(LB_GETCURSEL, LBGetCurSel)
    KOVAR_MESSAGE(LB_GETTEXT, LBGetText)
    KOVAR_MESSAGE(LB_GETTEXTLEN, LBGetTextLen)
    KOVAR_MESSAGE(LB_GETCOUNT, LBGetCount)
    KOVAR_MESSAGE(LB_SELECTSTRING, LBSelectString)
    KOVAR_MESSAGE(LB_FINDSTRING, LBFindString)
    KOVAR_MESSAGE(LB_FINDSTRINGEXACT, LBFindStringExact)
    KOVAR_MESSAGE(LB_GETTOPINDEX, LBGetTopIndex)
    KOVAR_MESSAGE(LB_SETTOPINDEX, LBSetTopIndex)
    KOVAR_MESSAGE(LB_GETSELCOUNT, LBGetSelCount)
    KOVAR_MESSAGE(LB_GETITEMRECT, LBGetItemRect)
    KOVAR_MESSAGE(LB_GETITEMDATA, LBGetItemData)
    KOVAR_MESSAGE(LB_SETITEMDATA, LBSetItemData)
    KOVAR_MESSAGE(LB_GETITEMHEIGHT, LBGetItemHeight)
    KOVAR_MESSAGE(LB_SETITEMHEIGHT, LBSetItemHeight)
    KOVAR_MESSAGE(LB_ITEMFROMPOINT, LBItemFromPoint)
    KOVAR_MESSAGE(WM_GETDLGCODE, WMGetDlgCode)
  KOVAR_END_MESSAGE_MAP

  void LBAddString(TMessage& Message);
  void LBInsertString(TMessage& Message);
  void LBDeleteString(TMessage& Message);
  void LBResetContent(TMessage& Message);
  void LBSetSel(TMessage& Message);
  void LBSetCurSel(TMessage& Message);
  void LBGetSel(TMessage& Message);
  void LBGetCurSel(TMessage& Message);
  void LBGetText(TMessage& Message);
  void LBGetTextLen(TMessage& Message);
  void LBGetCount(TMessage& Message);
  void LBSelectString(TMessage& Message);
  void LBFindString(TMessage& Message);
  void LBFindStringExact(TMessage& Message);
  void LBGetTopIndex(TMessage& Message);
  void LBSetTopIndex(TMessage& Message);
  void LBGetSelCount(TMessage& Message);
  void LBGetItemRect(TMessage& Message);
  void LBGetItemData(TMessage& Message);
  void LBSetItemData(TMessage& Message);
  void LBGetItemHeight(TMessage& Message);
  void LBSetItemHeight(TMessage& Message);
  void LBItemFromPoint(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);

 private:
  void Reload();
  void PushSelection();
  void ApplyIntegralHeight();
  void PaintItem(QPainter* painter, const QRect& rect, int row, bool selected, bool focused);

  std::unique_ptr<detail::TItemStrings> items_;
  // std::vector<bool> packs its flags, so an element cannot be bound to a bool& or have its
  // address taken as a bool*.
  std::vector<bool> selected_;
  std::unique_ptr<detail::TOwnerDrawPainter> drawing_;
  // A plain pointer that starts null: destroying this field does not delete the widget, and code
  // that can run before the widget is made has to test it.
  QListWidget* list_ = nullptr;
  // Starts at -1, which is no valid index and has the same value as LB_ERR.
  Integer itemIndex_ = -1;
  Integer topIndex_ = 0;
  bool multiSelect_ = false;
  // Starts true while multiSelect_ starts false, so turning on MultiSelect alone gives a list with
  // both flags set.
  bool extendedSelect_ = true;
  bool sorted_ = false;
  TListBoxStyle style_ = lbStandard;
  Integer itemHeight_ = 16;
  bool integralHeight_ = false;
  TBorderStyle borderStyle_ = bsSingle;
  bool syncing_ = false;
};

// Adds no members or behaviour beyond its own class registration and constructor. What a list box
// does belongs in TCustomListBox, where other descendants share it.
class TListBox : public TCustomListBox {
  KOVAR_CLASS(TListBox, TCustomListBox)
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};
