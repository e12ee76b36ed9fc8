/*
 * Hosts a report viewer inside a parent control and surrounds it with a toolbar, a side panel and
 * a status bar. The base class owns the links to viewer, report and find panel, turns their events
 * into method calls and carries out numbered actions; TppPreview adds the controls and keeps them
 * in step with the page shown. A run starts with BeforePreview, which takes the report from the
 * viewer, and ends with AfterPreview, which lets it go. A program-wide cancelled flag, cleared at
 * the start of a run, stops page changes from enabling the controls again after a cancel.
 */
#include "report/preview/Preview.h"

#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/Glyphs.h"
#include "report/foundation/OutlineDrawCommand.h"
#include "report/foundation/OutlineSettings.h"
#include "report/foundation/ScriptRtti.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/TextSearchSettings.h"
#include "report/preview/PreviewRegistrations.h"
#include "report/preview/TextSearchPreview.h"

namespace {

// A static inside a function is initialised at its first use, so a registration made during
// program start finds it ready. The same holds for the two below.
TClass& RegisteredPreviewClass() {
  static TClass previewClass = nullptr;
  return previewClass;
}

TClass& RegisteredSearchPreviewClass() {
  static TClass searchPreviewClass = nullptr;
  return searchPreviewClass;
}

// One flag for the whole program, not one for each preview.
bool& PreviewCancelled() {
  static bool cancelled = false;
  return cancelled;
}

}  // namespace

// ---- TppPreviewPlugIn ---------------------------------------------------------------------

TppCustomPreview* TppPreviewPlugIn::CreatePreviewPlugIn(TWinControl* aParent) {
  // With nothing registered, the standard preview is made.
  TClass previewClass = PreviewClass() ? PreviewClass() : TppPreview::StaticClass();
  // The pointer frees the new object on the early return, when the registered class turns out not
  // to be a preview.
  std::unique_ptr<TObject> made(previewClass->NewInstance(aParent));
  auto* preview = dynamic_cast<TppCustomPreview*>(made.get());
  if (!preview) return nullptr;
  made.release();  // owned by the parent control
  return preview;
}

void TppPreviewPlugIn::Register(TClass aPreviewClass) { RegisteredPreviewClass() = aPreviewClass; }
void TppPreviewPlugIn::UnRegister() { RegisteredPreviewClass() = nullptr; }
TClass TppPreviewPlugIn::PreviewClass() { return RegisteredPreviewClass(); }
void TppPreviewPlugIn::RegisterSearchPreview(TClass aSearchPreviewClass) {
  RegisteredSearchPreviewClass() = aSearchPreviewClass;
}
void TppPreviewPlugIn::UnRegisterSearchPreview() { RegisteredSearchPreviewClass() = nullptr; }

TppCommunicator* TppPreviewPlugIn::CreateSearchPreviewPlugIn(TppCustomPreview* aPreview) {
  TClass searchClass = RegisteredSearchPreviewClass();
  // Null here means that no find panel is registered; callers treat it as text search being
  // unavailable.
  if (!searchClass) return nullptr;
  std::unique_ptr<TObject> made(searchClass->NewInstance(aPreview));
  auto* search = dynamic_cast<TppCommunicator*>(made.get());
  // An object of another kind stays in the pointer and is freed on return.
  if (search) made.release();
  return search;
}

// ---- TppCustomPreview ---------------------------------------------------------------------

TppCustomPreview::TppCustomPreview(TComponent* aOwner)
    : TppCommunicator(aOwner), parent_(dynamic_cast<TWinControl*>(aOwner)) {
  // These ids match the cases in EventNotify, so a new event needs a change in both places.
  // TppPreview adds the outline's event to the set.
  for (Integer id : {ppEvent::ViewerPageChange, ppEvent::ViewerPrintStateChange, ppEvent::ViewerStatusChange,
                     ppEvent::ViewerEvent, ppEvent::SearchPreviewVisibilityChange,
                     ppEvent::SearchPreviewResultsRefresh, ppEvent::ViewerMouseDown})
    EventNotifies().Include(id);
  // The viewer belongs to aOwner, not to the preview. Either may be freed first, hence the free
  // notification here and the unlinking in the destructor.
  viewer_ = new TppViewer(aOwner);
  viewer_->FreeNotification(this);
  if (parent_) viewer_->SetParent(parent_);
  viewer_->SetAlign(alClient);
  viewer_->Communicator()->AddEventNotify(this);
}

TppCustomPreview::~TppCustomPreview() {
  // Still set when the preview goes before the viewer; the viewer must then stop sending events to
  // a freed listener.
  if (viewer_) {
    viewer_->Communicator()->RemoveEventNotify(this);
    viewer_->RemoveFreeNotification(this);
  }
  if (statusBar_) statusBar_->RemoveFreeNotification(this);
  ForgetReport();
}

void TppCustomPreview::Notification(TComponent* AComponent, TOperation Operation) {
  TppCommunicator::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Clearing the pointers here is what lets the null tests in the other methods stand for "still
  // alive".
  if (AComponent == viewer_) viewer_ = nullptr;
  if (AComponent == statusBar_) statusBar_ = nullptr;
  if (AComponent == report_) report_ = nullptr;
  if (AComponent == searchPreview_) searchPreview_ = nullptr;
}

void TppCustomPreview::ForgetReport() {
  // Unlinked before the pointer is dropped, because the next run may bring another report.
  if (report_) report_->RemoveFreeNotification(this);
  report_ = nullptr;
}

bool TppCustomPreview::CancelledFlag() { return PreviewCancelled(); }
void TppCustomPreview::SetCancelledFlag(bool value) { PreviewCancelled() = value; }

void TppCustomPreview::SetStatusBar(TStatusBar* value) {
  // Null is accepted and detaches the bar. The old bar is unlinked first, so its later destruction
  // no longer concerns the preview.
  if (statusBar_) statusBar_->RemoveFreeNotification(this);
  statusBar_ = value;
  if (statusBar_) statusBar_->FreeNotification(this);
}

TppCommunicator* TppCustomPreview::GetTextSearchPreview() {
  // Made once and kept across runs; later calls return the same object.
  if (searchPreview_) return searchPreview_;
  TppCommunicator* made = TppPreviewPlugIn::CreateSearchPreviewPlugIn(this);
  searchPreview_ = dynamic_cast<TppCustomSearchPreview*>(made);
  if (!searchPreview_) {
    // Reached when nothing was made, where the delete does nothing, or when the object is a
    // communicator but not a find panel.
    delete made;
    return nullptr;
  }
  searchPreview_->FreeNotification(this);
  // From here on, the panel's visibility and result events arrive in EventNotify.
  searchPreview_->AddEventNotify(this);
  return searchPreview_;
}

void TppCustomPreview::LanguageChanged() {
  if (searchPreview_) searchPreview_->LanguageChanged();
}

void TppCustomPreview::ToggleTextSearchToolbar() {
  if (searchPreview_) searchPreview_->ToggleToolbar();
}

void TppCustomPreview::CancelTextSearch() {
  if (!searchPreview_) return;
  // A search under way is stopped; with none running, the controls are reset instead.
  if (searchPreview_->IsSearchActive())
    searchPreview_->CancelSilently();
  else
    searchPreview_->ResetControls();
}

void TppCustomPreview::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  TppCommunicator::EventNotify(aSender, aEventID, aParams);
  switch (aEventID) {
    case ppEvent::ViewerPageChange: DoPageChange(); break;
    case ppEvent::ViewerPrintStateChange: DoPrintStateChange(); break;
    case ppEvent::ViewerStatusChange: DoStatusChange(); break;
    case ppEvent::ViewerEvent: DoViewerReset(); break;
    case ppEvent::ViewerMouseDown: DoPageMouseDown(); break;
    case ppEvent::SearchPreviewVisibilityChange: UpdateSidePanel(); break;
    case ppEvent::SearchPreviewResultsRefresh: TextSearchToolbarChanged(); break;
    default: break;
  }
}

void TppCustomPreview::DoPageChange() { OnPageChange.CallIfAssigned(this); }

void TppCustomPreview::DoStatusChange() {
  if (!viewer_) return;
  // While busy, the text is written before any layout work, provided the bar already has a panel.
  if (viewer_->IsBusy() && statusBar_ && statusBar_->Panels()->Count() > 0)
    statusBar_->Panel(0)->SetText(viewer_->GetStatus());
  if (!statusBar_) return;
  // A simple bar shows one text and none of its panels, so the status would remain invisible. The
  // exception passes through TppPreview::BeforePreview to its caller.
  if (statusBar_->SimplePanel())
    throw ESearchError("TppCustomPreview.StatusChangeEvent: Must have a non-SimplePanel status bar.");
  while (statusBar_->Panels()->Count() < 2) statusBar_->Panels()->Add();
  statusBar_->Panel(0)->SetWidth(275);
  statusBar_->Panel(0)->SetAlignment(taLeftJustify);
  if (!viewer_->IsBusy()) statusBar_->Panel(0)->SetText(viewer_->GetStatus());
  if (viewer_->GetDesignerPreview()) {
    // In the designer the second panel is emptied and made as wide as the viewer's parent,
    // covering the rest of the bar.
    statusBar_->Panel(1)->SetWidth(viewer_->Parent() ? viewer_->Parent()->Width() : 0);
    statusBar_->Panel(1)->SetText("");
  }
}

void TppCustomPreview::BeforePreview() {
  SetCancelledFlag(false);
  // Done before the viewer test, so that without a viewer no report of an earlier run remains.
  ForgetReport();
  if (!viewer_) return;
  report_ = viewer_->GetReport();
  if (report_) report_->FreeNotification(this);
  // The screen device is switched on for the run; AfterPreview switches it off.
  viewer_->ScreenDevice()->SetActive(true);
  viewer_->CreateControls();
  // The find panel is requested just for reports that enable text search. It gets viewer, status
  // bar and settings anew in each such run, since all three may have changed.
  if (!report_ || !report_->TextSearchSettings()->Enabled()) return;
  if (!GetTextSearchPreview()) return;
  searchPreview_->SetViewer(viewer_);
  searchPreview_->SetStatusBar(statusBar_);
  searchPreview_->AssignSettings(report_->TextSearchSettings());
}

void TppCustomPreview::AfterPreview() {
  if (viewer_) viewer_->ScreenDevice()->SetActive(false);
  if (searchPreview_) searchPreview_->ResetSearchState();
  // Without a report, Cancel and Print do nothing until the next BeforePreview.
  ForgetReport();
}

void TppCustomPreview::Cancel() {
  if (!report_ || !viewer_) return;
  // The flag is raised just when something was running. TppPreview::Cancel reads it afterwards to
  // decide whether to disable its controls.
  if (report_->Printing() || viewer_->IsBusy()) {
    viewer_->CancelGeneration();
    SetCancelledFlag(true);
  }
}

void TppCustomPreview::Print() {
  if (!report_ || !viewer_) return;
  BeforePreviewPrint.CallIfAssigned(this);
  try {
    viewer_->Print();
  } catch (...) {
    // The closing event is sent on failure too, so a handler that prepared something before
    // printing can undo it.
    AfterPreviewPrint.CallIfAssigned(this);
    throw;
  }
  AfterPreviewPrint.CallIfAssigned(this);
}

void TppCustomPreview::PerformPreviewAction(Integer aAction) {
  if (!viewer_) return;
  // The find panel hears of every action, so that it can stop or carry on its search.
  TppCustomSearchPreview* search = searchPreview_;
  if (search) search->BeforeAction(aAction);
  // The destructor calls AfterAction on every way out, exceptions included. Comparing with
  // searchPreview_ skips a panel that was freed during the action.
  struct TAfter {
    TppCustomPreview* preview;
    TppCustomSearchPreview* search;
    Integer action;
    ~TAfter() {
      if (search && preview->searchPreview_ == search) search->AfterAction(action);
    }
  } after{this, search, aAction};
  // Numbers 0 to 10 are the tags of the toolbar buttons. 11 has no button of its own: it comes
  // from Escape, or from the cancel button while nothing is running.
  switch (aAction) {
    case 0: Print(); break;
    case 1: viewer_->PerformAutoSearch(); break;
    case 2: ToggleTextSearchToolbar(); break;
    case 3: SetZoomSetting(zsWholePage); break;
    case 4: SetZoomSetting(zsPageWidth); break;
    case 5: SetZoomSetting(zs100Percent); break;
    case 6: viewer_->FirstPage(); break;
    case 7: viewer_->PriorPage(); break;
    case 8: viewer_->NextPage(); break;
    case 9: viewer_->LastPage(); break;
    case 10: Cancel(); break;
    case 11: OnCloseRequest.CallIfAssigned(this); break;
    default: break;
  }
}

void TppCustomPreview::SetZoomSetting(TppZoomSettingType value) {
  if (viewer_) viewer_->SetZoomSetting(value);
}

void TppCustomPreview::GotoPage(Integer aPageNo) {
  if (!viewer_) return;
  // The find panel hears of the jump before the page changes.
  if (searchPreview_) searchPreview_->BeforeGotoPage(aPageNo);
  viewer_->GotoPage(aPageNo);
}

void TppCustomPreview::SetZoomPercentage(Integer aPercentage) {
  if (!viewer_) return;
  viewer_->SetZoomPercentage(aPercentage);
  // Called directly, so that the zoom box and the zoom buttons take over the new percentage.
  DoPageChange();
}

void TppCustomPreview::KeyDown(Word& Key, TShiftState Shift) {
  if (!viewer_) return;
  // With Ctrl held, just the four page keys act. The return keeps Ctrl+Escape from closing the
  // preview and Ctrl with an arrow from scrolling.
  if (Shift.Contains(ssCtrl)) {
    switch (Key) {
      case VK_PRIOR: viewer_->PriorPage(); break;
      case VK_NEXT: viewer_->NextPage(); break;
      case VK_END: viewer_->LastPage(); break;
      case VK_HOME: viewer_->FirstPage(); break;
      default: break;
    }
    return;
  }
  switch (Key) {
    case VK_ESCAPE: PerformPreviewAction(11); break;
    case VK_PRIOR:
    // The argument is the direction: 0 up, 1 down, 2 left, 3 right.
    case VK_UP: viewer_->ScrollBy(0); break;
    case VK_NEXT:
    case VK_DOWN: viewer_->ScrollBy(1); break;
    case VK_LEFT: viewer_->ScrollBy(2); break;
    case VK_RIGHT: viewer_->ScrollBy(3); break;
    default: break;
  }
}

// ---- TppPreview ---------------------------------------------------------------------------

TppPreview::TppPreview(TComponent* aOwner) : TppCustomPreview(aOwner) {
  // The base constructor has already made the viewer. The outline viewer must exist before the
  // splitter, which takes its width, and LanguageChanged comes last because it writes to the
  // buttons made here.
  EventNotifies().Include(ppEvent::OutlineVisibilityChange);
  CreatePanels();
  CreateToolbar();
  CreateOutlineViewer();
  splitter_ = new TSplitter(aOwner);
  splitter_->SetParent(parent_);
  // Placed to the right before it is aligned, so that it docks beside the left panel and not at
  // its outer side.
  splitter_->SetLeft(outlineViewer_->Width());
  splitter_->SetAlign(alLeft);
  splitter_->SetMinSize(outlineViewer_->Width());
  // The viewer fills what the panels leave; it comes after them in the alignment order.
  viewer_->SetParent(nullptr);
  viewer_->SetParent(parent_);
  viewer_->SetAlign(alClient);
  viewer_->CreateControls();
  // Inactive until BeforePreview starts a run.
  viewer_->ScreenDevice()->SetActive(false);
  // The outline viewer is still hidden and the find panel has no parent, so this hides the left
  // panel and the splitter.
  UpdateSidePanel();
  LanguageChanged();
}

TppPreview::~TppPreview() = default;

void TppPreview::CreatePanels() {
  TComponent* owner = Owner();
  toolbarPanel_ = new TPanel(owner);
  toolbarPanel_->SetParent(parent_);
  toolbarPanel_->SetAlign(alTop);
  toolbarPanel_->SetHeight(26);
  toolbarPanel_->SetBevelOuter(bvNone);
  toolbarPanel_->SetShowHint(true);
  toolbarPanel_->SetColor(clBtnFace);

  buttonPanel_ = new TPanel(owner);
  buttonPanel_->SetParent(toolbarPanel_);
  buttonPanel_->SetAnchors(TAnchors{akLeft, akTop});
  buttonPanel_->SetBounds(0, 0, 550, 26);
  buttonPanel_->SetBevelOuter(bvNone);
  buttonPanel_->SetColor(clBtnFace);

  leftPanel_ = new TPanel(owner);
  leftPanel_->SetParent(parent_);
  leftPanel_->SetAlign(alLeft);
  leftPanel_->SetWidth(125);
  leftPanel_->SetBevelOuter(bvNone);
  leftPanel_->SetShowHint(true);
  leftPanel_->SetColor(clBtnFace);

  // It gets no parent here. UpdateSidePanel takes the missing parent as a sign that no find panel
  // is in use, and ShowTextSearchPanel supplies it.
  searchPanel_ = new TPanel(owner);
  searchPanel_->SetBevelInner(bvNone);
  searchPanel_->SetBevelOuter(bvNone);
  searchPanel_->SetColor(clBtnFace);
}

// aTag becomes the action number that ToolButtonClick passes on. aTwoGlyphs says that the bitmap
// holds two images side by side, the second for the disabled state.
TSpeedButton* TppPreview::AddSpeedButton(TClass aIcon, Integer aLeft, Integer aTag, bool aTwoGlyphs) {
  auto* button = new TSpeedButton(Owner());
  button->SetParent(buttonPanel_);
  button->SetFlat(true);
  button->SetBounds(aLeft, 2, 23, 22);
  std::unique_ptr<TBitmap> glyph = TppMetaBitmap::CreateBitmap(aIcon);
  button->SetGlyph(glyph.get());
  if (aTwoGlyphs) button->SetNumGlyphs(2);
  button->SetTag(aTag);
  button->OnClick = TNotifyEvent(this, &TppPreview::ToolButtonClick);
  return button;
}

// Positions are chained from button to button. With buttons 23 wide, print stands at 2, autosearch
// at 2 + 46 = 48, whole page at 48 + 69 = 117 and the last-page button at 373. Cancel then starts
// at 373 + 92 = 465 and ends at 519, inside the 550 of the button panel, though LanguageChanged
// may resize it. Moving one button shifts those computed from it.
void TppPreview::CreateToolbar() {
  printButton_ = AddSpeedButton(TppPrinterIcon::StaticClass(), 2, 0, false);
  autoSearchButton_ =
      AddSpeedButton(TppAutoSearchIcon::StaticClass(), printButton_->Left() + 2 * printButton_->Width(), 1, false);
  // Hidden until UpdateToolButtons finds that the report offers the dialog.
  autoSearchButton_->SetVisible(false);
  textSearchButton_ = AddSpeedButton(TppTextSearchIcon::StaticClass(), 77, 2, true);
  textSearchButton_->SetLayout(blGlyphLeft);
  // Alone in its group and allowed to be up, this button works as a toggle. The three zoom buttons
  // share group 1 without that permission, so a click on one raises the others.
  textSearchButton_->SetGroupIndex(2);
  textSearchButton_->SetAllowAllUp(true);

  wholePageButton_ = AddSpeedButton(TppZoomWholePageIcon::StaticClass(),
                                    autoSearchButton_->Left() + 3 * autoSearchButton_->Width(), 3, false);
  wholePageButton_->SetGroupIndex(1);
  wholePageButton_->SetDown(true);
  pageWidthButton_ = AddSpeedButton(TppZoomPageWidthIcon::StaticClass(),
                                    wholePageButton_->Left() + wholePageButton_->Width(), 4, false);
  pageWidthButton_->SetGroupIndex(1);
  zoom100Button_ = AddSpeedButton(TppZoom100PercentIcon::StaticClass(),
                                  pageWidthButton_->Left() + pageWidthButton_->Width(), 5, false);
  zoom100Button_->SetGroupIndex(1);

  auto makeEdit = [this](Integer left, const String& mask) {
    auto* edit = new TMaskEdit(Owner());
    edit->SetParent(buttonPanel_);
    edit->SetBounds(left, 2, 37, 21);
    edit->SetEditMask(mask);
    edit->SetMaxLength(5);
    edit->SetTabStop(false);
    edit->SetAutoSelect(false);
    edit->OnKeyDown = TKeyEvent(this, &TppPreview::ControlKeyDown);
    return edit;
  };
  // The 0 after the first semicolon keeps the blank and the percent sign out of Text, which leaves
  // the digits for ZoomEditKeyPress to convert.
  zoomEdit_ = makeEdit(zoom100Button_->Left() + zoom100Button_->Width() + 5, "999\\ %;0; ");
  zoomEdit_->OnKeyPress = TKeyPressEvent(this, &TppPreview::ZoomEditKeyPress);

  firstButton_ =
      AddSpeedButton(TppFirstIcon::StaticClass(), zoomEdit_->Left() + zoomEdit_->Width() + zoom100Button_->Width(), 6, true);
  priorButton_ = AddSpeedButton(TppPriorIcon::StaticClass(), firstButton_->Left() + firstButton_->Width(), 7, true);
  pageEdit_ = makeEdit(priorButton_->Left() + priorButton_->Width() + 8, "99999;0; ");
  pageEdit_->OnKeyPress = TKeyPressEvent(this, &TppPreview::PageEditKeyPress);
  nextButton_ = AddSpeedButton(TppNextIcon::StaticClass(), pageEdit_->Left() + pageEdit_->Width() + 8, 8, true);
  lastButton_ = AddSpeedButton(TppLastIcon::StaticClass(), nextButton_->Left() + nextButton_->Width(), 9, true);

  cancelButton_ = new TButton(Owner());
  cancelButton_->SetParent(buttonPanel_);
  cancelButton_->SetBounds(lastButton_->Left() + 4 * lastButton_->Width(), 0, 54, 25);
  cancelButton_->SetCaption(ppLoadStr(5));
  cancelButton_->SetTag(10);
  cancelButton_->OnClick = TNotifyEvent(this, &TppPreview::ToolButtonClick);

  // An edit without size holds the focus for the whole preview: keys and wheel turns arrive here
  // while no visible box is being typed in.
  hiddenEdit_ = new TppEdit(Owner());
  hiddenEdit_->SetParent(parent_);
  hiddenEdit_->SetBounds(0, 0, 0, 0);
  hiddenEdit_->OnKeyDown = TKeyEvent(this, &TppPreview::ControlKeyDown);
  hiddenEdit_->OnKeyPress = TKeyPressEvent(this, &TppPreview::HiddenEditKeyPress);
  hiddenEdit_->OnMouseWheel = TMouseWheelEvent(this, &TppPreview::HiddenEditMouseWheel);
}

void TppPreview::CreateOutlineViewer() {
  outlineViewer_ = new TppOutlineViewer(Owner());
  // Like the viewer, it belongs to the preview's owner and may be freed before the preview.
  outlineViewer_->FreeNotification(this);
  outlineViewer_->SetParent(leftPanel_);
  outlineViewer_->SetColor(clBtnFace);
  outlineViewer_->SetAlign(alClient);
  outlineViewer_->Preview = this;
  outlineViewer_->SetViewer(viewer_);
  // Hidden before the preview starts listening; a run shows it when the report allows an outline.
  outlineViewer_->SetVisible(false);
  outlineViewer_->Communicator()->AddEventNotify(this);
}

void TppPreview::Notification(TComponent* AComponent, TOperation Operation) {
  TppCustomPreview::Notification(AComponent, Operation);
  // The base clears just its own pointers, so this one is handled here.
  if (Operation == opRemove && AComponent == outlineViewer_) outlineViewer_ = nullptr;
}

void TppPreview::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  TppCustomPreview::EventNotify(aSender, aEventID, aParams);
  // Sent when the outline is switched through its own SetOutlineVisible, as its popup menu does.
  if (aEventID != ppEvent::OutlineVisibilityChange || !outlineViewer_ || aSender != outlineViewer_) return;
  // Page changes update the tree just while it is visible, so it may lag behind when it is shown
  // again. UpdateForPage accepts a missing page.
  if (viewer_) outlineViewer_->UpdateForPage(viewer_->GetCurrentPage());
  UpdateSidePanel();
}

// The report's properties are looked up by name at run time. aKnown tells "has no such property"
// from "has it, but switched off", although both answer false.
bool TppPreview::ReportAllowsOutline(bool& aKnown) const {
  aKnown = false;
  TraRTTIClass rtti = report_ ? TraRTTIClassRegistry::GetRTTIClass(report_->ClassType()) : nullptr;
  if (!rtti) return false;
  TClass reportClass = report_->ClassType();
  TraPropRec rec;
  // The settings object takes precedence: where it is found, the older-looking pair of properties
  // below is not consulted. Both Enabled and Visible must be true.
  if (rtti->GetPropRec(reportClass, "OutlineSettings", rec)) {
    aKnown = true;
    TObject* value = nullptr;
    rtti->GetPropValue(report_, "OutlineSettings", &value);
    auto* settings = dynamic_cast<TppOutlineReportSettings*>(value);
    return settings && settings->Enabled() && settings->Visible();
  }
  if (rtti->GetPropRec(reportClass, "OutlineExists", rec)) {
    aKnown = true;
    bool exists = false, suppressed = false;
    rtti->GetPropValue(report_, "OutlineExists", &exists);
    // SuppressOutline is optional and counts as false when absent. An existing outline that is
    // suppressed gives false.
    if (rtti->GetPropRec(reportClass, "SuppressOutline", rec)) rtti->GetPropValue(report_, "SuppressOutline", &suppressed);
    return exists && !suppressed;
  }
  return false;
}

void TppPreview::ToolButtonClick(TObject* Sender) {
  auto* control = dynamic_cast<TComponent*>(Sender);
  if (!control) return;
  Integer action = static_cast<Integer>(control->Tag());
  // The cancel button serves two purposes: while the viewer is busy it cancels, otherwise its
  // action 10 becomes 11, a request to close.
  if (action == 10 && viewer_ && !viewer_->IsBusy()) action = 11;
  PerformPreviewAction(action);
  // Focus goes back to the hidden edit, so the keyboard continues to move through the report after
  // a click.
  FocusHiddenEdit();
}

void TppPreview::PageEditKeyPress(TObject* Sender, char& Key) {
  (void)Sender;
  if (Key != '\r') return;
  // The box pads with blanks, hence the trim. Text that is no number becomes page 0.
  GotoPage(StrToIntDef(Trim(pageEdit_->Text()), 0));
  FocusHiddenEdit();
}

void TppPreview::ZoomEditKeyPress(TObject* Sender, char& Key) {
  (void)Sender;
  if (Key != '\r') return;
  // An empty or unreadable box means 100 percent.
  SetZoomPercentage(StrToIntDef(Trim(zoomEdit_->Text()), 100));
  FocusHiddenEdit();
}

void TppPreview::ControlKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  (void)Sender;
  KeyDown(Key, Shift);
  TPoint p{0, 0};
  if (GetCursorPos(p)) SetCursorPos(p.X, p.Y);
}

void TppPreview::HiddenEditKeyPress(TObject* Sender, char& Key) {
  (void)Sender;
  // Clearing the key keeps the single-line edit from beeping at Enter.
  if (Key == '\r') Key = '\0';
}

void TppPreview::HiddenEditMouseWheel(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos,
                                      bool& Handled) {
  (void)Sender, (void)Shift, (void)MousePos;
  if (!viewer_ || !viewer_->ScrollBox()) return;
  TControlScrollBar* vert = viewer_->ScrollBox()->VertScrollBar();
  // One wheel notch is 120, so turning it away from the user lowers the position by 24, and
  // turning it back raises it by 24.
  vert->SetPosition(vert->Position() - WheelDelta / 5);
  Handled = true;
}

void TppPreview::FocusHiddenEdit() {
  if (!hiddenEdit_) return;
  try {
    if (hiddenEdit_->CanFocus()) hiddenEdit_->SetFocus();
  } catch (const EInvalidOperation&) {
    // A hidden or disabled host cannot take the focus; the keys reach it once it is shown.
  }
}

void TppPreview::UpdateToolButtons() {
  // Between runs there is no report to ask, and the buttons keep their last state.
  if (!report_) return;
  autoSearchButton_->SetVisible(report_->ShowAutoSearchDialog());
  textSearchButton_->SetVisible(report_->TextSearchSettings()->Enabled());
  const bool shown = searchPreview_ && searchPreview_->ToolbarVisible();
  // The button follows the toolbar's real state, so it is also right when the toolbar was shown or
  // hidden by other means than a click.
  textSearchButton_->SetDown(shown);
  textSearchButton_->SetHint(shown ? String("Hide the Find Text Toolbar") : ppLoadStr(1067));
}

// Runs again on every page change that is not cut short, so apart from the one-time widening it
// sets the same layout each time.
void TppPreview::ShowTextSearchPanel() {
  if (!searchPreview_) return;
  searchPanel_->SetParent(leftPanel_);
  searchPanel_->SetAlign(alTop);
  searchPanel_->SetAnchors(TAnchors{akLeft, akTop});
  searchPanel_->SetBevelInner(bvLowered);
  searchPanel_->SetHeight(78);
  searchPreview_->LayoutVertical();
  // The panel is widened once, after which a width chosen with the splitter is left alone. At 125,
  // a toolbar of 150 widens it to 150, while one of 100 leaves it at 125.
  if (!searchPanelSized_) {
    leftPanel_->SetWidth(std::max<Integer>(leftPanel_->Width(), searchPreview_->ToolbarWidth()));
    searchPanelSized_ = true;
  }
  splitter_->SetMinSize(searchPreview_->ToolbarWidth());
}

void TppPreview::TextSearchToolbarChanged() {
  UpdateToolButtons();
  FocusHiddenEdit();
}

void TppPreview::UpdateSidePanel() {
  const bool wasVisible = leftPanel_->Visible();
  const bool outline = outlineViewer_ && outlineViewer_->Visible();
  // The find panel counts once it sits in the left panel; until then the outline alone decides.
  const bool visible = searchPanel_->Parent() == leftPanel_ ? outline || searchPanel_->Visible() : outline;
  leftPanel_->SetVisible(visible);
  splitter_->SetVisible(visible);
  // Showing or hiding the side panel changes the room left for the page, so the zoom is worked out
  // again just on a real change.
  if (visible != wasVisible) Rezoom();
}

void TppPreview::Rezoom() {
  // During BeforePreview the panels are still being arranged, so zooming there is skipped.
  if (insideBeforePreview_ || !viewer_) return;
  // The outline viewer keeps the page viewer suspended while it announces its change. That is
  // lifted here so that the new zoom can take effect.
  viewer_->SetSuspended(false);
  viewer_->SetZoomSetting(viewer_->GetZoomSetting());
}

bool TppPreview::GetOutlineVisible() { return outlineViewer_ && outlineViewer_->Visible(); }

void TppPreview::SetOutlineVisible(bool value) {
  // This sets the plain visibility and sends no outline event, so the side panel has to be updated
  // by hand.
  if (outlineViewer_) outlineViewer_->SetVisible(value);
  UpdateSidePanel();
}

void TppPreview::DoViewerReset() {
  // The tree and its node count belong to the pages just discarded.
  if (outlineViewer_) outlineViewer_->Clear();
}

void TppPreview::BeforePreview() {
  insideBeforePreview_ = true;
  try {
    // Noted before the base may create the find panel, so that its controls are built once and not
    // again in later runs.
    const bool hadSearchPreview = searchPreview_ != nullptr;
    TppCustomPreview::BeforePreview();
    if (searchPreview_ && report_ && report_->TextSearchSettings()->Enabled()) {
      if (!hadSearchPreview) {
        searchPreview_->CreateControls(searchPanel_);
        searchPreview_->SetKeyDownHandler(TKeyEvent(this, &TppPreview::ControlKeyDown));
      }
      ShowTextSearchPanel();
      try {
        searchPreview_->BeforePreview();
      } catch (const ESearchError&) {
        if (Application) Application->HandleException(std::current_exception());
      }
    }
    // Disabled until the first page arrives; DoPageChange then sets them by the page's position.
    for (TSpeedButton* b : {firstButton_, priorButton_, nextButton_, lastButton_}) b->SetEnabled(false);
    pageEdit_->SetEnabled(true);
    const TppZoomSettingType zoom = viewer_ ? viewer_->GetZoomSetting() : zsWholePage;
    wholePageButton_->SetDown(zoom == zsWholePage);
    pageWidthButton_->SetDown(zoom == zsPageWidth);
    zoom100Button_->SetDown(zoom == zs100Percent);
    UpdateToolButtons();
    // A report whose description knows no outline never shows one.
    bool known = false;
    outlineAllowed_ = ReportAllowsOutline(known) && known;
    if (outlineViewer_) {
      // Clear also frees the popup menu, so it must come before AttachPopupMenu.
      outlineViewer_->Clear();
      outlineViewer_->SetVisible(outlineAllowed_);
      if (outlineAllowed_) outlineViewer_->AttachPopupMenu();
    }
    UpdateSidePanel();
    DoStatusChange();
  } catch (...) {
    // Left set after a failure, the flag would keep Rezoom from working.
    insideBeforePreview_ = false;
    throw;
  }
  insideBeforePreview_ = false;
}

void TppPreview::Cancel() {
  TppCustomPreview::Cancel();
  // Nothing was running, so the controls stay as they are. Otherwise they remain disabled until
  // the next run, because the flag also makes DoPageChange return at once.
  if (!CancelledFlag()) return;
  for (TSpeedButton* b : {firstButton_, priorButton_, nextButton_, lastButton_}) b->SetEnabled(false);
  pageEdit_->SetEnabled(false);
}

void TppPreview::DoPageChange() {
  if (CancelledFlag() || !viewer_) return;
  pageEdit_->SetText(IntToStr(viewer_->GetAbsolutePageNo()));
  // The box shows the percentage worked out by the viewer, also for settings such as whole page.
  zoomEdit_->SetText(IntToStr(viewer_->GetCalculatedZoom()));
  const TppZoomSettingType zoom = viewer_->GetZoomSetting();
  wholePageButton_->SetDown(zoom == zsWholePage);
  pageWidthButton_->SetDown(zoom == zsPageWidth);
  zoom100Button_->SetDown(zoom == zs100Percent);
  if (zoom == zsPercentage) {
    // The group allows no all-up: the shown button is raised by hand.
    for (TSpeedButton* b : {wholePageButton_, pageWidthButton_, zoom100Button_}) {
      b->SetAllowAllUp(true);
      b->SetDown(false);
      b->SetAllowAllUp(false);
    }
  }
  TppPage* page = viewer_->GetCurrentPage();
  // Either sign is enough: page number 1 or lower, or the page's own first-page mark.
  const bool first = page->AbsolutePageNo() <= 1 || page->FirstPage();
  firstButton_->SetEnabled(!first);
  priorButton_->SetEnabled(!first);
  nextButton_->SetEnabled(!page->LastPage());
  lastButton_->SetEnabled(!page->LastPage());
  if (outlineViewer_) {
    // The outline shows when the first page brings one.
    if (!outlineViewer_->Visible() && outlineAllowed_ && first && !viewer_->GetResizing())
      outlineViewer_->SetVisible(page->GetOutlineDrawCommand() != nullptr);
    if (outlineViewer_->Visible()) {
      // Updating comes before scrolling: it drops a selection of another page, which would block
      // the scroll, and may rebuild the items searched.
      outlineViewer_->UpdateForPage(page);
      outlineViewer_->ScrollToPage(page->AbsolutePageNo());
    }
    UpdateSidePanel();
  }
  UpdateToolButtons();
  ShowTextSearchPanel();
  // Called last, so handlers of OnPageChange find the controls already up to date.
  TppCustomPreview::DoPageChange();
}

void TppPreview::SetControlCursors(TCursor aCursor) {
  if (viewer_) viewer_->SetCursor(aCursor);
  toolbarPanel_->SetCursor(aCursor);
  if (statusBar_) statusBar_->SetCursor(aCursor);
}

void TppPreview::DoPrintStateChange() {
  if (!viewer_) return;
  const bool busy = viewer_->IsBusy();
  SetControlCursors(busy ? crHourGlass : crDefault);
  zoomEdit_->SetEnabled(!busy);
  // No page came to name the zoom: the paper's stands in the box.
  if (!busy && viewer_->GetAbsolutePageNo() == 0) zoomEdit_->SetText(IntToStr(viewer_->GetCalculatedZoom()));
  // After a cancel the page box stays disabled, even when the viewer becomes idle.
  if (!CancelledFlag()) pageEdit_->SetEnabled(!busy);
  // In the designer the button just cancels, so it is disabled when idle. Elsewhere it stays
  // enabled and its caption changes to match what ToolButtonClick will do.
  if (viewer_->GetDesignerPreview()) {
    cancelButton_->SetCursor(busy ? crHourGlass : crDefault);
    cancelButton_->SetEnabled(busy);
  } else {
    cancelButton_->SetCursor(busy ? crArrow : crDefault);
    cancelButton_->SetCaption(busy ? ppLoadStr(5) : String("Close"));
  }
  TPoint p{0, 0};
  // Setting the pointer to the place it already has makes Windows ask for its shape again, so the
  // new cursor appears without a mouse movement.
  if (GetCursorPos(p)) SetCursorPos(p.X, p.Y);
}

void TppPreview::SetZoomSetting(TppZoomSettingType value) {
  TppCustomPreview::SetZoomSetting(value);
  // Read back after the base has applied the setting, so the box shows the resulting percentage.
  if (viewer_) zoomEdit_->SetText(IntToStr(viewer_->GetCalculatedZoom()));
  if (statusBar_ && statusBar_->CanFocus()) statusBar_->SetFocus();
}

void TppPreview::LanguageChanged() {
  TppCustomPreview::LanguageChanged();
  // Translated texts may need a wider find toolbar, so ShowTextSearchPanel may widen the panel
  // once more.
  searchPanelSized_ = false;
  if (outlineViewer_)
    outlineViewer_->LanguageChanged(viewer_ && viewer_->GetCurrentPage()
                                        ? dynamic_cast<TppOutlineDrawCommand*>(viewer_->GetCurrentPage()->GetOutlineDrawCommand())
                                        : nullptr);
  cancelButton_->SetHint(ppLoadStr(5));
  printButton_->SetHint(ppLoadStr(22));
  wholePageButton_->SetHint("Whole Page");
  pageWidthButton_->SetHint("Page Width");
  zoom100Button_->SetHint("100 %");
  firstButton_->SetHint(ppLoadStr(13));
  priorButton_->SetHint("Prior Page");
  nextButton_->SetHint("Next Page");
  lastButton_->SetHint(ppLoadStr(14));
  autoSearchButton_->SetHint("Search Data");
  textSearchButton_->SetHint(textSearchButton_->Down() ? String("Hide the Find Text Toolbar") : ppLoadStr(1067));
  const String caption = viewer_ && viewer_->GetDesignerPreview() ? ppLoadStr(5) : String("Close");
  cancelButton_->SetCaption(caption);
  // The caption is measured on a scratch bitmap with the button's font, which needs no window for
  // the button. A text 40 pixels wide gives a button of 70.
  TBitmap measure(10, 10, pf32bit);
  measure.Canvas()->Font()->Assign(cancelButton_->Font());
  cancelButton_->SetWidth(measure.Canvas()->TextWidth(caption) + 30);
}

void RegisterPreviewClasses() {
  TppPreviewPlugIn::Register(TppPreview::StaticClass());
}

void UnregisterPreviewClasses() {
  // Clears whichever preview class is registered at the time; CreatePreviewPlugIn then falls back
  // to TppPreview.
  TppPreviewPlugIn::UnRegister();
}
