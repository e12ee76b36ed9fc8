// The record navigator: a panel of buttons that move through and edit the dataset of a data
// source, keep a bookmark, and open the library's dialogs. Every button is a real child control
// (TwwNavButton), so buttons can be added, hidden, reordered, given their own glyphs, hints and
// events, and wrapped onto several rows or columns. TwwNavButtons arranges and sizes them.
//
// the record navigator `TwwDBNavigator`, its buttons `TwwNavButton` (styles, state per style,
// clicks, dialogs found by class name, glyphs, hints, the repeat while held in `DBNavButton.cpp`)
// and the manager `TwwNavButtons` (adding, showing and hiding by style, arranging in lines with
// line breaks, sizing the navigator or the buttons: `DBNavButtons.cpp`). The glyph pictures
// "WW_DBN_<STYLE>_ENABLED"/"_DISABLED" are drawn in `DBNavigatorGlyphs.cpp`. A button's accelerator
// answers Alt and its letter from any control of the form. Being designed, the navigator takes the
// clicks on its buttons, names unnamed buttons when its window is made and puts a dragged button
// where it is dropped. With the library started, the locate, search, filter and record view buttons
// open this library's own dialogs.
#pragma once

#include <memory>
#include <vector>

#include "controls/foundation/LibraryComponents.h"
#include "controls/foundation/TransparentPanel.h"
#include "controls/foundation/WwSpeedButton.h"
#include "platform/components/Events.h"
#include "platform/components/Sets.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSetTypes.h"

class TDataSet;
class TDataSource;
class TTimer;
class TwwDBNavigator;
class TwwNavButton;

KOVAR_ENUM_TYPE(TwwNavButtonStyle, nbsFirst, nbsPrior, nbsNext, nbsLast, nbsInsert, nbsDelete, nbsEdit, nbsPost,
                nbsCancel, nbsRefresh, nbsPriorPage, nbsNextPage, nbsSaveBookmark, nbsRestoreBookmark,
                nbsFilterDialog, nbsRecordViewDialog, nbsLocateDialog, nbsSearchDialog, nbsCustom)
using TwwNavButtonNavStylesEx = TSet<TwwNavButtonStyle>;
KOVAR_ENUM_TYPE(TwwNavLayout, nlHorizontal, nlVertical)
KOVAR_ENUM_TYPE(TwwNavAutoSizeStyle, asSizeNavigator, asSizeNavButtons, asNone)
KOVAR_ENUM_TYPE(TwwNavOption, noConfirmDelete)
using TwwNavOptions = TSet<TwwNavOption>;
// Why buttons re-check their state: 0 the data or current record changed, 1 the editing state
// changed, 2 the dataset opened or closed, 3 a setting changed.
using TwwUpdateCause = Integer;

using TwwUpdateStateEvent = TMethodRef<void(TwwDBNavigator* Navigator, TwwNavButton* Button, TwwUpdateCause Cause)>;
using TwwCustomDialogEvent = TMethodRef<void(TwwCustomDialog* Dialog)>;

// The messages of the navigator, word for word.
namespace NavigatorTexts {
inline constexpr const char* NoDataSource = "Error, DataSource not assigned";
inline constexpr const char* NoDataSet = "Error, DataSource has no DataSet";
inline constexpr const char* ButtonsIndex = "Index of Buttons[] out of range";
inline constexpr const char* VisibleButtonsIndex = "Index of VisibleButtons[] out of range";
inline constexpr const char* NotInButtons = "Button parameter of RetrieveIndex not in Buttons list";
inline constexpr const char* OnlyNavButtons = "TwwDBNavigator only accepts controls derived from TwwNavButton";
inline constexpr const char* BadParent = "Parent of TwwNavButton must be TwwDBNavigator";
// Spelled so on purpose: code elsewhere may compare the text.
inline constexpr const char* NoParent = "Parent propety of TwwNavButton not defined";
}  // namespace NavigatorTexts

// The style's name without "nbs", e.g. "PriorPage".
String NavButtonStyleName(TwwNavButtonStyle Style);
// The order a navigator fills itself in.
const std::vector<TwwNavButtonStyle>& DefaultNavButtonOrder();
// The navigation styles 0..13, the dialog styles 14..17, the styles that repeat while held.
bool IsNavigationStyle(TwwNavButtonStyle Style);
bool IsDialogStyle(TwwNavButtonStyle Style);
bool IsRepeatingStyle(TwwNavButtonStyle Style);
// A page hint with the number of records a page moves (the size of MoveBy, which may be
// negative) in place of its "%d"; a text Format cannot take stays as it is.
String FormatNavPageHint(const String& Hint, Integer MoveBy);
// The shared 18 x 18 glyph list: image 2 x style enabled, 2 x style + 1 disabled.
// Drawn in code at start-up, registered as named pictures and loaded once into this list, which
// lives for the program's life.
TCustomImageList* NavigatorGlyphs();
// Registers the "WW_DBN_..." pictures; the library's start-up calls it.
void RegisterNavigatorGlyphPictures();
// Registers the named glyph pictures and the classes the navigator streams or opens by name.
void RegisterNavigatorClasses();

class TwwNavRepeatInterval : public TPersistent {
  KOVAR_CLASS(TwwNavRepeatInterval, TPersistent)
  Integer InitialDelay = 500;
  Integer Interval = 100;
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TwwNavRepeatInterval>& p);
};

// A saved record of one dataset; freeing it frees the bookmark through the dataset.
struct TwwNavBookmark {
  TwwNavBookmark(TDataSet* ADataSet, TBookmark ABookmark) : DataSet(ADataSet), Bookmark(std::move(ABookmark)) {}
  ~TwwNavBookmark();
  TwwNavBookmark(const TwwNavBookmark&) = delete;
  TwwNavBookmark& operator=(const TwwNavBookmark&) = delete;
  TDataSet* DataSet;
  TBookmark Bookmark;
};

class TwwNavDataLink : public TDataLink {
 public:
  explicit TwwNavDataLink(TwwDBNavigator* Navigator) : navigator_(Navigator) {}

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void EditingChanged() override;

 private:
  TwwDBNavigator* navigator_;
};

// A design-time button editor, told whenever the navigator's buttons change.
class IwwNavButtonsEditor {
 public:
  virtual ~IwwNavButtonsEditor() = default;
  virtual void ButtonsChanged() = 0;
};

// What a design-time button editor sees of the manager and of each button.
class IwwNavButtonsCollection {
 public:
  virtual ~IwwNavButtonsCollection() = default;
  virtual Integer EditorCount() = 0;
  virtual TwwNavButton* EditorItem(Integer Index) = 0;
  virtual TwwNavButton* AddCustomButton() = 0;
  virtual void EditorBeginUpdate() = 0;
  virtual void EditorClear() = 0;
  virtual void EditorEndUpdate() = 0;
  virtual void SetEditor(IwwNavButtonsEditor* Editor) = 0;
};
class IwwNavButtonsDialogs {
 public:
  virtual ~IwwNavButtonsDialogs() = default;
  virtual void EditorAddDialogButtons() = 0;
};

// The navigator's buttons; not a component: the buttons are the navigator's children.
class TwwNavButtons : public TPersistent, public IwwNavButtonsCollection, public IwwNavButtonsDialogs {
  KOVAR_CLASS(TwwNavButtons, TPersistent)
  explicit TwwNavButtons(TwwDBNavigator* Navigator) : navigator_(Navigator) {}

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  bool Updating() const { return updateCount_ > 0; }
  Integer Count() const;
  TwwNavButton* Items(Integer Index) const;
  Integer VisibleCount() const;
  TwwNavButton* VisibleItems(Integer Index) const;
  bool IsHidden(TwwNavButton* Button) const;
  TwwDBNavigator* Navigator() const { return navigator_; }
  TwwNavButton* Add(TwwNavButtonStyle Style, TwwCustomDialog* Dialog = nullptr);
  void AddDefaultButtons();
  void AddDialogButtons();
  void Clear();
  void ShowButton(TwwNavButtonStyle Style);
  void HideButton(TwwNavButtonStyle Style);
  TwwNavButton* RightButton() const;
  TwwNavButton* BottomButton() const;
  TwwNavButton* ButtonAtPos(TwwNavButton* Button, Integer X, Integer Y) const;
  void GrowToFit();
  void Refresh();
  void Arrange();
  void UpdateState(TwwUpdateCause Cause);
  IwwNavButtonsEditor* Editor() const { return editor_; }

  Integer EditorCount() override { return Count(); }
  TwwNavButton* EditorItem(Integer Index) override { return Items(Index); }
  TwwNavButton* AddCustomButton() override { return Add(nbsCustom); }
  void EditorBeginUpdate() override { BeginUpdate(); }
  void EditorClear() override { Clear(); }
  void EditorEndUpdate() override { EndUpdate(); }
  void SetEditor(IwwNavButtonsEditor* Editor) override { editor_ = Editor; }
  void EditorAddDialogButtons() override { AddDialogButtons(); }

 private:
  friend class TwwDBNavigator;
  // The shown buttons in order.
  std::vector<TwwNavButton*> Shown() const;
  void SizeButtonsToNavigator();

  TwwDBNavigator* navigator_;
  IwwNavButtonsEditor* editor_ = nullptr;
  Integer updateCount_ = 0;
};

class TwwNavButton : public TwwSpeedButton {
  KOVAR_CLASS(TwwNavButton, TwwSpeedButton)
  explicit TwwNavButton(TComponent* AOwner);
  ~TwwNavButton() override;

  // -1 while the shared glyph list is in use; -1 written restores the default glyph, any other
  // value draws from the navigator's ImageList.
  Integer ImageIndex() const;
  void SetImageIndex(Integer Value);
  Integer Index() const;
  void SetIndex(Integer Value);
  bool LineBreak() const { return lineBreak_; }
  void SetLineBreak(bool Value);
  TwwCustomDialog* Dialog() const { return dialog_; }
  void SetDialog(TwwCustomDialog* Value);
  TwwNavButtonStyle Style() const { return style_; }
  void SetStyle(TwwNavButtonStyle Value);
  TwwNavButtons* Buttons() const;
  // The parent navigator, or null.
  TwwDBNavigator* Navigator() const;
  void SetParent(TWinControl* AParent) override;
  void SetEnabled(bool Value) override;
  void SetName(const String& NewName) override;
  // A button the designer moves tells its navigator, which reorders the buttons.
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

  String DefaultHint() const;
  // Each button works out its enabled state itself from the dataset; a handler of `OnUpdateState`
  // that sets Enabled (to any value) decides for that round.
  void UpdateState(TwwUpdateCause Cause);
  // The dialog this button opens on DataSet: its own, one found by owner and class, or a new one.
  TwwCustomDialog* GetDialog(TDataSet* DataSet);
  void AssignDefaultName();
  void SetDefaultGlyph();
  bool FitsInNavigator() const;
  void RepaintBackground();
  // The repeat timer while a repeating button is held, else null.
  TTimer* RepeatTimer() const { return repeatTimer_; }
  // The repeat is a `TTimer` the button owns; a tick never frees it (the next release does).
  void StartRepeat();
  void StopRepeat();
  void RepeatTimerFired(TObject* Sender);
  void Click() override;
  void Loaded() override;

  TwwUpdateStateEvent OnUpdateState;
  TNotifyEvent OnRowChanged;
  TwwCustomDialogEvent OnAfterCreateDialog;
  // Told when the button's name changes (a design-time editor lists names).
  TNotifyEvent OnNameChanged;

  static void Publish(TPublisher<TwwNavButton>& p);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // At design time clicks on a button go to the navigator, which the designer works on.
  void WndProc(TMessage& Message) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_MOUSEENTER, CMMouseEnter)
    KOVAR_MESSAGE(CM_MOUSELEAVE, CMMouseLeave)
    KOVAR_MESSAGE(CM_ENABLEDCHANGED, CMEnabledChanged)
  KOVAR_END_MESSAGE_MAP
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);

 private:
  friend class TwwNavButtons;
  friend class TwwDBNavigator;
  void ClickAction(TDataSet* DataSet);
  bool UsesSharedGlyphs() const;

  TwwNavButtons* buttons_ = nullptr;
  TTimer* repeatTimer_ = nullptr;
  bool inRepeatTick_ = false;
  bool inStateHandlers_ = false;
  bool enabledSetByHandler_ = false;
  bool lineBreak_ = false;
  TwwCustomDialog* dialog_ = nullptr;
  TwwNavButtonStyle style_ = nbsFirst;
};

// A transparent panel whose buttons are its real children (`TwwNavButton`, the foundation's speed
// button), owned by the navigator's owner and kept in child order; `TwwNavButtons` is a view over
// those children, not a list of its own, so reordering a button is `SetChildOrder`. Dialog buttons
// find their dialog by class name through the class registry ("Tww" + style name), so the navigator
// names none of the dialog classes and works with whichever the program registered; the filter
// dialog is owned by the dataset, the others by the navigator.
class TwwDBNavigator : public TwwCustomTransparentPanel {
  KOVAR_CLASS(TwwDBNavigator, TwwCustomTransparentPanel)
  explicit TwwDBNavigator(TComponent* AOwner);
  ~TwwDBNavigator() override;

  TwwNavButtons* Buttons() const { return buttons_.get(); }
  TwwNavAutoSizeStyle AutosizeStyle() const { return autosizeStyle_; }
  void SetAutosizeStyle(TwwNavAutoSizeStyle Value);
  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* Value);
  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  TCustomImageList* ImageList() const { return imageList_; }
  void SetImageList(TCustomImageList* Value);
  TwwNavLayout Layout() const { return layout_; }
  void SetLayout(TwwNavLayout Value);
  Integer MoveBy() const { return moveBy_; }
  void SetMoveBy(Integer Value);
  TwwNavOptions Options() const { return options_; }
  void SetOptions(TwwNavOptions Value) { options_ = Value; }
  TwwNavRepeatInterval* RepeatInterval() const { return repeatInterval_.get(); }
  void SetRepeatInterval(TwwNavRepeatInterval* Value) { repeatInterval_->Assign(Value); }
  bool TransparentClearsBackground() const { return transparentClearsBackground_; }
  void SetTransparentClearsBackground(bool Value) { transparentClearsBackground_ = Value; }
  bool ShowHint() const { return TControl::ShowHint(); }
  void SetShowHint(bool Value);

  // The data source's dataset; null, or EInvalidOperation with RaiseIfNone.
  TDataSet* GetDataSet(bool RaiseIfNone) const;
  TwwNavButtonNavStylesEx GetNavStyles() const;
  void SetNavStyles(TwwNavButtonNavStylesEx Styles);
  void SetDataSourceFrom(TComponent* Component, bool Force);
  Integer BevelCount() const;
  Integer ButtonsWidth() const;
  void AutoSizeToButtons();
  // The saved bookmark of DataSet; Save first replaces it with the current record.
  const TBookmark* FindBookmark(TDataSet* DataSet, bool Save);
  void DropBookmarks(TDataSet* DataSet);
  bool DataLinkActive() const { return dataLink_->Active(); }

  void DataChanged();
  void EditingChanged();
  void ActiveChanged();

  void SetName(const String& NewName) override;
  void Loaded() override;
  // At design time: a button was moved or sized; it takes the place it was dropped on.
  void ButtonMoved(TwwNavButton* Button);

  static void Publish(TPublisher<TwwDBNavigator>& p);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The platform calls it with no moved control, so at design time a button whose bounds change
  // tells its navigator itself (`ButtonMoved`), which then reorders as for a drop.
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void CreateWnd() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_PAINT, WMPaint)
    KOVAR_MESSAGE(CM_ENABLEDCHANGED, CMEnabledChanged)
    KOVAR_MESSAGE(CM_DIALOGCHAR, CMDialogChar)
    KOVAR_MESSAGE(CM_CONTROLLISTCHANGE, CMControlListChange)
    KOVAR_MESSAGE(CM_CONTROLCHANGE, CMControlChange)
  KOVAR_END_MESSAGE_MAP
  void WMPaint(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  // Refuses any child but a button; `TControl::SetParent` sends it to the new parent before
  // anything moves, so a refusal leaves the control where it was.
  void CMControlListChange(TMessage& Message);
  void CMControlChange(TMessage& Message);

 private:
  // Fills a navigator that has no buttons yet and sizes it to them.
  void FillOnFirstPaint();

  std::unique_ptr<TwwNavButtons> buttons_;
  std::unique_ptr<TwwNavDataLink> dataLink_;
  std::vector<std::unique_ptr<TwwNavBookmark>> bookmarks_;
  TwwNavAutoSizeStyle autosizeStyle_ = asSizeNavigator;
  TDataSource* dataSource_ = nullptr;
  bool flat_ = true;
  TCustomImageList* imageList_ = nullptr;
  TwwNavLayout layout_ = nlHorizontal;
  Integer moveBy_ = 10;
  TwwNavOptions options_{noConfirmDelete};
  std::unique_ptr<TwwNavRepeatInterval> repeatInterval_;
  bool transparentClearsBackground_ = false;
  bool paintGuard_ = false;
  // Set while a moved button's drop is carried out: the buttons it moves are no drops.
  bool placingMovedButton_ = false;
};
