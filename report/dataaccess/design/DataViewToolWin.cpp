/*
 * Binds a tool window to one data view and turns the tools the view offers into a toolbar and a
 * popup menu. SetDataView is the entry: it drops the handlers set on the previous view, hooks the
 * new one, then fills caption, tree and field list. A click stores the tool in the view before the
 * window's own event fires, and UpdateButtons then reads the enabled set back. Notification sets
 * dataView_ to null when the view goes, so the code tests it before use.
 */
#include "report/dataaccess/design/DataViewToolWin.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Shapes.h"
#include "report/dataaccess/DataView.h"
#include "report/dataaccess/QueryDataView.h"
#include "report/designer/toolwindows/DataExplorer.h"
#include "report/dataaccess/design/DataTreeBuilder.h"
#include "report/foundation/Communicator.h"
#include "report/dataaccess/design/DataViewGeometry.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"

int daToolMessage(int aTool) {
  // Indexed by tool number, as is kGlyphs below, so both tables must keep the same order; a number
  // outside 0 to 9 gives 0.
  static constexpr int kMessages[] = {717, 807, 836, 763, 735, 767, 818, 827, 848, 829};
  return aTool >= 0 && aTool <= 9 ? kMessages[aTool] : 0;
}

const char* daToolGlyph(int aTool) {
  static constexpr const char* kGlyphs[] = {"DAALL",   "DAPREVIEW", "DATABLES", "DAFIELDS", "DACALCS",
                                            "DAGROUP", "DASEARCH",  "DASORT",   "DALINK",   "DATEXTONLY"};
  return aTool >= 0 && aTool <= 9 ? kGlyphs[aTool] : "";
}

TdaDataViewToolWin::TdaDataViewToolWin(TComponent* AOwner) : TForm(AOwner) {
  SetBorderIcons(TBorderIcons{});
  SetBorderStyle(bsSizeToolWin);
  SetColor(clBtnFace);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  OnResize = TNotifyEvent(this, &TdaDataViewToolWin::FormResize);
}

TdaDataViewToolWin::~TdaDataViewToolWin() {
  // Comes first because the handlers set on a query view capture this window and must not outlive
  // it.
  DetachFromView();
  // The tree and list are this window's components and outlive what is freed here.
  treeBuilder_.reset();
  explorer_.reset();
  communicator_.reset();
}

void TdaDataViewToolWin::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // The view is already going, so its handlers are not reset; only the references to it and its
  // fields are dropped. There may be no tree builder yet.
  if (Operation == opRemove && AComponent == dataView_) {
    dataView_ = nullptr;
    if (treeBuilder_) treeBuilder_->DataView = nullptr;
    nameIndex_.clear();
    pressedField_ = nullptr;
  }
}

void TdaDataViewToolWin::DetachFromView() {
  if (!dataView_) return;
  dataView_->RemoveFreeNotification(this);
  if (auto* query = dynamic_cast<TdaQueryDataView*>(dataView_)) {
    query->OnLinkChange = nullptr;
    query->OnChange = nullptr;
    query->OnMasterRenamed = nullptr;
  }
  dataView_ = nullptr;
}

void TdaDataViewToolWin::SetDataView(TdaCustomDataView* aView) {
  // Made once and kept when the view changes, so links go on dealing with the same communicator.
  if (!communicator_) communicator_ = std::make_unique<TppCommunicator>(nullptr);
  // Must run before dataView_ is overwritten, as it unhooks whatever view that points to.
  DetachFromView();
  dataView_ = aView;
  if (dataView_) {
    dataView_->FreeNotification(this);
    if (auto* query = dynamic_cast<TdaQueryDataView*>(dataView_)) {
      query->OnLinkChange = [this](TdaDataView*) {
        OnLinkChange.CallIfAssigned(this);
        RefreshWindow();
      };
      query->OnChange = [this](TdaDataView*) { RefreshWindow(); };
      query->OnMasterRenamed = [this](TdaDataView*) { UpdateCaption(); };
    }
  }
  UpdateCaption();
  BuildContents();
  // BuildContents must have run: treeBuilder_ and tree_ are used without a test from here on. The
  // builder gets its view before the tree is rebuilt.
  treeBuilder_->DataView = dataView_;
  tree_->Rebuild();
  tree_->FullExpand();
  RefreshFieldList();
}

void TdaDataViewToolWin::UpdateCaption() {
  if (!dataView_) return;
  SetCaption(dataView_->LinkCount() >= 1 ? dataView_->GetLinkedCaption() : dataView_->GetDescription());
}

void TdaDataViewToolWin::CreateToolbar() {
  // The panel owns its buttons and bevels and takes them with it, so the pointers in
  // toolbarControls_ are cleared at once.
  delete toolbar_;
  toolbarControls_.clear();
  toolbar_ = new TPanel(this);
  toolbar_->SetParent(this);
  toolbar_->SetBevelOuter(bvNone);
  toolbar_->SetCaption(String());
  toolbar_->SetBounds(0, 0, ClientWidth(), 26);
  toolbar_->SetAlign(alTop);
  if (!dataView_) return;
  for (const TdaToolbarItem& item : daToolbarLayout(dataView_->AvailableTools(), 23, 22, toolbar_->Height())) {
    TControl* control = nullptr;
    if (item.Bevel) {
      auto* bevel = new TBevel(toolbar_);
      bevel->SetShape(bsLeftLine);
      control = bevel;
    } else {
      auto* button = new TSpeedButton(toolbar_);
      button->SetFlat(true);
      button->SetTag(item.Tool);
      if (std::unique_ptr<TBitmap> glyph = ppLoadBitmap(daToolGlyph(item.Tool))) button->SetGlyph(glyph.get());
      button->SetHint(ppLoadStr(daToolMessage(item.Tool)));
      button->SetShowHint(true);
      button->OnClick = TNotifyEvent(this, &TdaDataViewToolWin::ToolClick);
      control = button;
    }
    control->SetParent(toolbar_);
    control->SetBounds(item.Bounds.Left, item.Bounds.Top, item.Bounds.Width(), item.Bounds.Height());
    // Bevels are stored too, which keeps position i here equal to position i in the popup menu.
    toolbarControls_.push_back(control);
  }
}

void TdaDataViewToolWin::CreatePopupMenu() {
  delete popupMenu_;
  popupMenu_ = new TPopupMenu(this);
  SetPopupMenu(popupMenu_);
  auto addItem = [this](const String& aCaption, Integer aTag, TNotifyEvent aClick) {
    auto* item = new TMenuItem(popupMenu_);
    item->SetCaption(aCaption);
    item->SetTag(aTag);
    item->OnClick = aClick;
    popupMenu_->Items()->Add(item);
  };
  if (dataView_) {
    // The default sizes play no part here, since only Bevel and Tool are read.
    for (const TdaToolbarItem& item : daToolbarLayout(dataView_->AvailableTools())) {
      if (item.Bevel)
        addItem("-", item.Tool, TNotifyEvent());
      else
        addItem(ppLoadStr(daToolMessage(item.Tool)), item.Tool, TNotifyEvent(this, &TdaDataViewToolWin::ToolClick));
    }
  }
  // Added after the tool items so that their positions still match the toolbar's.
  addItem("-", 0, TNotifyEvent());
  addItem(ppLoadStr(750), 0, TNotifyEvent(this, &TdaDataViewToolWin::DeleteClick));
}

void TdaDataViewToolWin::UpdateButtons() {
  if (!dataView_) return;
  const TdaToolSet enabled = dataView_->EnabledTools();
  for (std::size_t i = 0; i < toolbarControls_.size(); ++i) {
    auto* button = dynamic_cast<TSpeedButton*>(toolbarControls_[i]);
    // A bevel is skipped but still takes an index: with tools 1 and 2 the controls are button,
    // bevel, button, and tool 2 is menu item 2.
    if (!button) continue;
    const bool on = (enabled & daTool(button->Tag())) != 0;
    button->SetEnabled(on);
    popupMenu_->Items()->Items(static_cast<int>(i))->SetEnabled(on);
  }
}

void TdaDataViewToolWin::LanguageChanged() {
  if (dataView_) dataView_->SetLanguageIndex(static_cast<Integer>(ppGetResourceManager().LanguageIndex()));
  for (TControl* control : toolbarControls_)
    if (auto* button = dynamic_cast<TSpeedButton*>(control)) button->SetHint(ppLoadStr(daToolMessage(button->Tag())));
}

void TdaDataViewToolWin::ToolClick(TObject* Sender) {
  if (!dataView_) return;
  // The sender is a toolbar button or a menu item; both carry the tool number in Tag, so one
  // handler serves both.
  auto* component = dynamic_cast<TComponent*>(Sender);
  if (!component) return;
  dataView_->SetSelectedTool(static_cast<Byte>(component->Tag()));
  if (OnToolClick) OnToolClick(this);
  // The handler may have removed the view.
  if (dataView_) UpdateButtons();
}

void TdaDataViewToolWin::DeleteClick(TObject*) { ConfirmDelete(); }

void TdaDataViewToolWin::ConfirmDelete() {
  const String text = ppLoadStrFormat(724, {Caption()});
  // Any answer but Yes leaves the view alone.
  if (MessageDlg(text, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) != mrYes) return;
  // Nothing of this window is touched after the event: its handler frees the view, and the page
  // frees the window once this command has returned.
  if (OnDeleteDataView) OnDeleteDataView(this);
}
