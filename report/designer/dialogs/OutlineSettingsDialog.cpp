/*
 * Shows a report's outline participants as a tree of check boxes and previews the outline those
 * checks would give. ReportAssigned builds the tree, hangs a state object on each node and loads
 * the stored layout. Clicks on the choices call RequestPreview, which captures the controls as
 * plain values and passes them to a worker thread; the pages come back to the viewer on the GUI
 * thread. If OK was pressed, FormClose writes the choices to the report once the worker has
 * stopped, and then frees the states.
 */
#include "report/designer/dialogs/OutlineSettingsDialog.h"

#include <algorithm>
#include <initializer_list>

#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Screen.h"
#include "platform/gui/SizeConstraints.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/toolwindows/CheckTreeView.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/designer/dialogs/OutlinePreviewSource.h"
#include "report/engine/Report.h"
#include "report/engine/SubReport.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/OutlineSettings.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ReportFont.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"
#include "report/preview/OutlineViewer.h"

namespace {

const char* const kLayoutSection = "OutlineSettingsDialog";
constexpr Integer kOutlineDialogWidth = 500;
constexpr Integer kOutlineDialogHeight = 300;
// In unscaled form units, like the stored value it stands in for; LoadLayout scales it when it
// sets the panel's width.
constexpr Integer kDefaultPreviewWidth = 233;
constexpr Integer kDefaultPageLimit = 5;
constexpr Integer kPanelMinWidth = 233;
// The tree and the Preview button move by this much as the preview shows and hides.
constexpr Integer kPreviewShift = 6;

// aSize is the height of a bottom panel or the width of a right one. With another alignment it is
// ignored, which is why the alClient caller passes 0.
TPanel* NewPanel(TWinControl* aParent, TComponent* aOwner, const char* aName, TAlign aAlign, Integer aSize) {
  auto* panel = new TPanel(aOwner);
  panel->SetName(aName);
  panel->SetParent(aParent);
  panel->SetBevelOuter(bvNone);
  panel->SetCaption(String());
  panel->SetAlign(aAlign);
  if (aAlign == alBottom) panel->SetHeight(aSize);
  if (aAlign == alRight) panel->SetWidth(aSize);
  return panel;
}

}  // namespace

TppOutlineSettingsDialog::TppOutlineSettingsDialog(TComponent* aOwner) : TppCustomOutlineSettingsDialog(aOwner) {
  SetColor(clBtnFace);
  SetClientWidth(kOutlineDialogWidth);
  SetClientHeight(kOutlineDialogHeight);
  pnlCloseButtons = NewPanel(this, this, "pnlCloseButtons", alBottom, 36);
  btnOK = ppPlaceControl<TButton>(pnlCloseButtons, this, 91, 6, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnOK->OnClick = TNotifyEvent(this, &TppOutlineSettingsDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(pnlCloseButtons, this, 171, 6, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);

  pnlOutlinePreview = NewPanel(this, this, "pnlOutlinePreview", alRight, 245);
  pnlOutlinePreview->Constraints()->SetMinHeight(162);
  splSplitter = new TSplitter(this);
  splSplitter->SetParent(this);
  splSplitter->SetAlign(alRight);
  splSplitter->SetWidth(8);
  splSplitter->SetMinSize(200);
  // The splitter and the preview panel both align right, so its place must be given: its own width
  // of 8 to the left of the panel puts it on the panel's inner side.
  splSplitter->SetLeft(pnlOutlinePreview->Left() - 8);
  splSplitter->OnMoved = TNotifyEvent(this, &TppOutlineSettingsDialog::splSplitterMoved);
  pnlOutlineSettings = NewPanel(this, this, "pnlOutlineSettings", alClient, 0);
  pnlOutlineSettings->Constraints()->SetMinHeight(162);

  lblCreateNodesForComponents = ppPlaceControl<TLabel>(pnlOutlineSettings, this, 6, 8, 160, 13);
  pnlComponentControls = NewPanel(pnlOutlineSettings, this, "pnlComponentControls", alBottom, 76);
  cbxEnabled = ppPlaceControl<TCheckBox>(pnlComponentControls, this, 6, 6, 97, 17);
  cbxEnabled->OnClick = TNotifyEvent(this, &TppOutlineSettingsDialog::cbxEnabledClick);
  cbxCreatePageNodes = ppPlaceControl<TCheckBox>(pnlComponentControls, this, 6, 28, 120, 17);
  cbxCreatePageNodes->OnClick = TNotifyEvent(this, &TppOutlineSettingsDialog::cbxCreatePageNodesClick);
  spbPreview = ppPlaceControl<TSpeedButton>(pnlComponentControls, this, 160, 48, 75, 25);
  // A toggle that can be raised again.
  spbPreview->SetGroupIndex(1);
  spbPreview->SetAllowAllUp(true);
  spbPreview->OnClick = TNotifyEvent(this, &TppOutlineSettingsDialog::spbPreviewClick);

  lblOutlinePreview = ppPlaceControl<TLabel>(pnlOutlinePreview, this, 0, 8, 120, 13);
  pnlPreviewControls = NewPanel(pnlOutlinePreview, this, "pnlPreviewControls", alBottom, 77);
  rbPageLimit = ppPlaceControl<TRadioButton>(pnlPreviewControls, this, 0, 6, 90, 17);
  // Checked before the handler is attached, so this default cannot set off rbPageLimitClick while
  // the edit and the up-down it enables do not exist yet.
  rbPageLimit->SetChecked(true);
  rbPageLimit->OnClick = TNotifyEvent(this, &TppOutlineSettingsDialog::rbPageLimitClick);
  edtPages = ppPlaceControl<TEdit>(pnlPreviewControls, this, 94, 4, 40, 21);
  edtPages->SetText("1");
  udPages = new TUpDown(this);
  udPages->SetParent(pnlPreviewControls);
  udPages->SetMin(1);
  udPages->SetMax(999);
  udPages->SetWrap(false);
  udPages->SetAssociate(edtPages);
  udPages->SetPosition(1);
  udPages->OnClick = TUDClickEvent(this, &TppOutlineSettingsDialog::udPagesClick);
  rbEntireReport = ppPlaceControl<TRadioButton>(pnlPreviewControls, this, 0, 30, 120, 17);
  rbEntireReport->OnClick = TNotifyEvent(this, &TppOutlineSettingsDialog::rbEntireReportClick);

  OnClose = TCloseEvent(this, &TppOutlineSettingsDialog::FormClose);
  LanguageChanged();
}

TppOutlineSettingsDialog::~TppOutlineSettingsDialog() {
  // A dialog freed without closing: the worker still uses the report and the viewer.
  StopPreviewThread();
  // After a normal close this finds nothing to do: FormClose has already freed the states and
  // cleared the nodes' pointers.
  FreeStates();
}

void TppOutlineSettingsDialog::LanguageChanged() {
  SetCaption(ppLoadStr(1141));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
  cbxEnabled->SetCaption(ppLoadStr(1144));
  cbxCreatePageNodes->SetCaption(ppLoadStr(1145));
  lblCreateNodesForComponents->SetCaption(ppLoadStr(1142));
  lblOutlinePreview->SetCaption(ppLoadStr(1143));
  rbEntireReport->SetCaption(ppLoadStr(1147));
  rbPageLimit->SetCaption(ppLoadStr(1148));
  spbPreview->SetCaption(ppLoadStr(186));
  // The caption lengths differ by language, so the boxes are measured again at each change; the 20
  // leaves room for the check mark beside the text.
  for (TCheckBox* box : {cbxEnabled, cbxCreatePageNodes})
    box->SetWidth(ppTextWidth(box->Font(), box->Caption()) + 20);
}

// Null when no report is set or it is not a TppReport; the callers test for it or pass it on to a
// method that does.
TppReport* TppOutlineSettingsDialog::OutlineReport() const { return dynamic_cast<TppReport*>(Report()); }

void TppOutlineSettingsDialog::ReportAssigned() {
  TppReport* report = OutlineReport();
  // The tree doubles as the sign that the dialog has been set up: a second assignment must not
  // build the nodes and their states again.
  if (!report || checkTree_) return;
  OKPressed = false;
  checkTree_ = ppPlaceControl<TppCheckTreeView>(pnlOutlineSettings, this, 6, 26, ScaleToScreen(233), ScaleToScreen(110));
  checkTree_->SetReadOnly(true);
  checkTree_->SetShowRoot(false);
  viewer_ = ppPlaceControl<TppOutlineViewer>(pnlOutlinePreview, this, 0, 26, pnlOutlinePreview->Width() - 6,
                                             ScaleToScreen(110));
  viewer_->SetColor(clWhite);
  BuildNode(report, nullptr);
  checkTree_->FullExpand();
  TppOutlineReportSettings* outline = report->OutlineSettings();
  cbxCreatePageNodes->SetChecked(outline->CreatePageNodes());
  cbxEnabled->SetChecked(outline->Enabled());
  // The values RestoreSettings returns to, read from the report itself and not from the boxes.
  EnabledAtOpen = outline->Enabled();
  CreatePageNodesAtOpen = outline->CreatePageNodes();
  PassSettingAtOpen = report->PassSetting();
  UpdateEnabledStates();
  LoadLayout();
  // Attached last, so the checks that BuildNode sets cannot be taken for choices of the user.
  checkTree_->OnCheckChanged = TNotifyEvent(this, &TppOutlineSettingsDialog::CheckTreeCheckChanged);
}

// Adds a node for the object and then goes down into its children. An object that is no outline
// participant, or a null one, ends the branch, and nothing below it is looked at.
void TppOutlineSettingsDialog::BuildNode(TComponent* aObject, TTreeNode* aParent) {
  auto* participant = dynamic_cast<IppOutlineParticipant*>(aObject);
  if (!participant) return;
  TppOutlineSettings* settings = participant->GetOutlineSettings();
  // A subreport printed as a child or fixed makes no nodes of its own: its children move up.
  auto* subReport = dynamic_cast<TppSubReport*>(aObject);
  // Stays at the parent if the object gets no node, so its children are attached one level higher.
  // With a fixed subreport S below band B, the children of S become nodes directly under B.
  TTreeNode* node = aParent;
  if (settings && !(subReport && subReport->PrintBehavior() != pbSection)) {
    const String caption = aObject->Name().empty() ? ppLoadStr(374) : aObject->Name();
    // The node's data pointer is the sole holder of the state, and FreeStates must delete it. The
    // state also keeps the CreateNode value of this moment, which RestoreSettings needs after the
    // check has changed.
    node = checkTree_->Items()->AddChildObject(aParent, caption, new TppOutlineSettingsState(settings, settings->CreateNode()));
    TppCheckTreeView::SetChecked(node, settings->CreateNode());
  }
  // A copy: building the children refills the participants' own lists.
  std::vector<TComponent*> children;
  if (TList* list = participant->GetOutlineChildren())
    for (int i = 0; i < list->Count(); ++i) children.push_back(static_cast<TComponent*>(list->Items(i)));
  for (TComponent* child : children) BuildNode(child, node);
}

// Visits the nodes by index, in the order of the tree's item list, and passes over those without a
// state. The visitor may clear a node's data but must not add or remove nodes, as that would shift
// the indexes. Before the tree exists there is nothing to visit.
void TppOutlineSettingsDialog::ForEachState(
    const std::function<void(TTreeNode*, TppOutlineSettingsState*)>& aVisit) const {
  if (!checkTree_) return;
  TTreeNodes* items = checkTree_->Items();
  for (int i = 0; i < items->Count(); ++i) {
    TTreeNode* node = items->Item(i);
    if (auto* state = static_cast<TppOutlineSettingsState*>(node->Data())) aVisit(node, state);
  }
}

void TppOutlineSettingsDialog::FreeStates() {
  ForEachState([](TTreeNode* aNode, TppOutlineSettingsState* aState) {
    // Cleared before the delete, so a later visit skips the node and a second FreeStates cannot
    // delete the state twice.
    aNode->SetData(nullptr);
    delete aState;
  });
}

void TppOutlineSettingsDialog::UpdateEnabledStates() {
  const bool enabled = cbxEnabled->Checked();
  cbxCreatePageNodes->SetEnabled(enabled);
  if (checkTree_) checkTree_->SetEnabled(enabled);
}

// Writes the controls straight to the report, so it must not run while a preview is under way: the
// worker's Restore would put the old values back over these. It also needs the states, whose
// Settings pointers lead to the participants, so it comes before FreeStates.
void TppOutlineSettingsDialog::ApplySettings(TppReport* aReport) {
  if (!aReport) return;
  aReport->OutlineSettings()->SetEnabled(cbxEnabled->Checked());
  aReport->OutlineSettings()->SetCreatePageNodes(cbxCreatePageNodes->Checked());
  ForEachState([](TTreeNode* aNode, TppOutlineSettingsState* aState) {
    aState->Settings->SetCreateNode(TppCheckTreeView::IsChecked(aNode));
  });
}

void TppOutlineSettingsDialog::RestoreSettings(TppReport* aReport) {
  if (!aReport) return;
  aReport->OutlineSettings()->SetEnabled(EnabledAtOpen);
  aReport->OutlineSettings()->SetCreatePageNodes(CreatePageNodesAtOpen);
  ForEachState([](TTreeNode*, TppOutlineSettingsState* aState) { aState->Settings->SetCreateNode(aState->CreateNodeAtOpen); });
}

TppOutlinePreviewRequest TppOutlineSettingsDialog::CurrentChoices() const {
  TppOutlinePreviewRequest request;
  request.Enabled = cbxEnabled->Checked();
  request.CreatePageNodes = cbxCreatePageNodes->Checked();
  ForEachState([&request](TTreeNode* aNode, TppOutlineSettingsState* aState) {
    request.CreateNodes.emplace_back(aState->Settings, TppCheckTreeView::IsChecked(aNode));
  });
  // The up-down starts at 1, so a limit cannot be mistaken for the 0 of the entire report. At
  // position 5 the worker asks for page 5 alone and shows the outline as it stands there.
  request.PageLimit = rbEntireReport->Checked() ? 0 : udPages->Position();
  return request;
}

// ---- layout ----

void TppOutlineSettingsDialog::LoadLayout() {
  // Sized by the user and placed here (centred unless a stored place says otherwise), not
  // centred again when shown.
  SetBorderStyle(bsSizeable);
  SetPosition(poDesigned);
  Integer left = 0, top = 0;
  // Width less ClientWidth is the frame, which is added so that the client area gets the scaled
  // size: with a frame of 16 and no scaling, 500 becomes 516. It is measured after the border
  // style is set, since that changes the frame.
  SetWidth(ScaleToScreen(kOutlineDialogWidth) + Width() - ClientWidth());
  SetHeight(ScaleToScreen(kOutlineDialogHeight) + Height() - ClientHeight());
  GetCenteredPosition(left, top);
  Integer width = Width(), height = Height(), previewWidth = kDefaultPreviewWidth, pageLimit = kDefaultPageLimit;
  bool entireReport = false;
  if (std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance()) {
    left = storage->ReadInteger(kLayoutSection, "FormLeft", left);
    top = storage->ReadInteger(kLayoutSection, "FormTop", top);
    // Sizes are stored in form units and scaled on reading, so they survive a change of screen
    // scaling. The default is converted to form units first, as the result is scaled either way.
    // Left and top are stored as they are.
    width = ScaleToScreen(storage->ReadInteger(kLayoutSection, "FormWidth", ScaleToForm(width)));
    height = ScaleToScreen(storage->ReadInteger(kLayoutSection, "FormHeight", ScaleToForm(height)));
    previewWidth = storage->ReadInteger(kLayoutSection, "PreviewWidth", previewWidth);
    pageLimit = storage->ReadInteger(kLayoutSection, "PageLimit", pageLimit);
    entireReport = storage->ReadBool(kLayoutSection, "EntireReport", entireReport);
  }
  for (TControl* control : std::initializer_list<TControl*>{cbxEnabled, cbxCreatePageNodes, rbEntireReport, rbPageLimit,
                                                            edtPages, udPages, btnOK, btnCancel})
    control->SetAnchors(TAnchors{akLeft, akBottom});
  spbPreview->SetAnchors(TAnchors{akRight, akBottom});
  // Anchored before SetBounds and the new preview width, so that the tree and the viewer stretch
  // along with their panels.
  for (TControl* control : std::initializer_list<TControl*>{checkTree_, viewer_})
    control->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  // The stored width is the one with the preview shown; the preview is about to be hidden.
  pnlOutlinePreview->SetVisible(true);
  splSplitter->SetVisible(true);
  SetBounds(left, top, width, height);
  pnlOutlinePreview->SetWidth(ScaleToScreen(previewWidth));
  // Clamped before the cast, so a stored number of any size fits: 0 becomes 1 and 5000 becomes
  // 999.
  udPages->SetPosition(static_cast<SmallInt>(std::clamp<Integer>(pageLimit, udPages->Min(), udPages->Max())));
  // Set before HidePreview, which adds kPreviewShift to this minimum: it goes from 233 to 239, and
  // ShowPreview takes it back to 233.
  pnlOutlineSettings->Constraints()->SetMinWidth(kPanelMinWidth);
  pnlOutlinePreview->Constraints()->SetMinWidth(kPanelMinWidth);
  // The dialog opens with the button up, so the layout must be the one without the preview;
  // ShowPreview then finds the state it expects to undo.
  HidePreview();
  if (entireReport) {
    rbEntireReport->SetChecked(true);
    SetPageLimitEnabled(false);
  }
  // Sets the button's place afresh for the hidden state, 6 from the panel's right edge, whatever
  // the resizing and HidePreview did to it.
  spbPreview->SetLeft(pnlOutlineSettings->Width() - spbPreview->Width() - kPreviewShift);
}

void TppOutlineSettingsDialog::SaveLayout() {
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  if (!storage) return;
  // Adds back what HidePreview took off, so the stored width always includes the preview. With a
  // panel of 233, a form of 516 shrinks to 516 - 233 - 2 = 281 and is saved as 281 + 233 + 2 =
  // 516.
  const Integer widthWithPreview = spbPreview->Down() ? Width() : Width() + pnlOutlinePreview->Width() + 2;
  storage->WriteInteger(kLayoutSection, "FormTop", Top());
  storage->WriteInteger(kLayoutSection, "FormLeft", Left());
  storage->WriteInteger(kLayoutSection, "FormWidth", ScaleToForm(widthWithPreview));
  storage->WriteInteger(kLayoutSection, "FormHeight", ScaleToForm(Height()));
  storage->WriteInteger(kLayoutSection, "PreviewWidth", ScaleToForm(pnlOutlinePreview->Width()));
  storage->WriteInteger(kLayoutSection, "PageLimit", udPages->Position());
  storage->WriteBool(kLayoutSection, "ShowPreview", spbPreview->Down());
  storage->WriteBool(kLayoutSection, "EntireReport", rbEntireReport->Checked());
}

void TppOutlineSettingsDialog::SetPageLimitEnabled(bool aEnabled) {
  edtPages->SetEnabled(aEnabled);
  udPages->SetEnabled(aEnabled);
  edtPages->SetColor(aEnabled ? clWindow : clBtnFace);
}

// ---- preview ----

void TppOutlineSettingsDialog::ShowPreview() {
  // Each step here reverses one of HidePreview, with the same amounts. The two must be changed
  // together and called in turn, or the form, the tree and the button drift with every toggle.
  SetWidth(Width() + pnlOutlinePreview->Width() + 2);
  pnlOutlineSettings->Constraints()->SetMinWidth(pnlOutlineSettings->Constraints()->MinWidth() - kPreviewShift);
  if (checkTree_) checkTree_->SetWidth(checkTree_->Width() + kPreviewShift);
  spbPreview->SetLeft(spbPreview->Left() + kPreviewShift);
  pnlOutlinePreview->SetVisible(true);
  splSplitter->SetVisible(true);
  splSplitter->SetLeft(pnlOutlinePreview->Left() - splSplitter->Width());
  // Comes last, when the panel is visible. It depends on the button being down already, as it is
  // when the click handler gets here.
  RequestPreview();
}

void TppOutlineSettingsDialog::HidePreview() {
  splSplitter->SetVisible(false);
  pnlOutlinePreview->SetVisible(false);
  if (checkTree_) checkTree_->SetWidth(checkTree_->Width() - kPreviewShift);
  spbPreview->SetLeft(spbPreview->Left() - kPreviewShift);
  pnlOutlineSettings->Constraints()->SetMinWidth(pnlOutlineSettings->Constraints()->MinWidth() + kPreviewShift);
  // The hidden panel still has its width, which is what the form now gives up. ShowPreview and
  // SaveLayout count on that same width later.
  SetWidth(Width() - pnlOutlinePreview->Width() - 2);
  if (viewer_) viewer_->Clear();
  // The thread is kept for the next time the preview is shown; just the generation under way is
  // cut short.
  if (previewThread_) previewThread_->CancelGeneration();
}

void TppOutlineSettingsDialog::RequestPreview() {
  TppReport* report = OutlineReport();
  // The handlers call this without conditions, so the tests belong here. closed_ keeps a late call
  // from starting a new worker after FormClose has stopped the old one.
  if (!spbPreview->Down() || !report || closed_) return;
  if (!previewThread_) {
    std::vector<TppOutlineSettings*> nodeSettings;
    ForEachState([&nodeSettings](TTreeNode*, TppOutlineSettingsState* aState) { nodeSettings.push_back(aState->Settings); });
    // A factory, if set, supplies the source in place of the one that works on the real report.
    // Either is made once, at the first preview, and used for the later runs too.
    previewSource_ = PreviewSourceFactory ? PreviewSourceFactory(report, nodeSettings)
                                          : std::make_unique<TppReportOutlinePreviewSource>(report, nodeSettings);
    previewThread_ = std::make_unique<TppOutlineSettingsPreviewThread>(previewSource_.get());
    previewThread_->OnPageArrived = [this](TppPage* aPage) { PreviewPageArrived(aPage); };
    previewThread_->OnFailure = [this] { PreviewFailed(); };
    previewThread_->OnTerminate = [](TThread*) { ppDecPreviewThreadCount(); };
    // Counted before the thread is resumed, so the decrement in OnTerminate cannot come ahead of
    // it.
    ppIncPreviewThreadCount();
  }
  // Cleared here, on the GUI thread: the worker never touches a control.
  if (viewer_) viewer_->Clear();
  previewThread_->Request(CurrentChoices());
  // Just the first request finds the thread suspended. Its choices are already pending by then, so
  // the worker starts on them at once; later requests wake it through Request itself.
  if (previewThread_->Suspended()) previewThread_->Resume();
}

void TppOutlineSettingsDialog::PreviewPageArrived(TppPage* aPage) {
  if (!viewer_ || !aPage) return;
  viewer_->UpdateForPage(aPage);
  // Page 1 is brought into view when the viewer has no selection; otherwise its position is left
  // alone.
  if (!viewer_->Selected()) viewer_->ScrollToPage(1);
}

void TppOutlineSettingsDialog::PreviewFailed() {
  ppShowMessageDialog(String(), ppLoadStr(1149), mtError, TMsgDlgButtons{mbOK});
  // Tested because a second HidePreview in a row would narrow the form twice. The button is raised
  // first, since SaveLayout takes its state as the sign of whether the form's width includes the
  // preview.
  if (spbPreview->Down()) {
    spbPreview->SetDown(false);
    HidePreview();
  }
  // Nothing here enables it again, so after one failure the preview stays off for as long as this
  // dialog exists.
  spbPreview->SetEnabled(false);
}

void TppOutlineSettingsDialog::StopPreviewThread() {
  if (!previewThread_) return;
  // Stop cancels a running generation, so this does not wait for a whole report; WaitFor keeps
  // serving the pages and failures the worker hands over meanwhile.
  previewThread_->Stop();
  // A thread that was never resumed does not end, and waiting for it would block for good.
  if (!previewThread_->Suspended()) previewThread_->WaitFor();
  // The thread goes before its source: its destructor calls Stop, which may still reach the
  // source.
  previewThread_.reset();
  previewSource_.reset();
}

// ---- handlers ----

void TppOutlineSettingsDialog::btnOKClick(TObject*) { OKPressed = true; }

void TppOutlineSettingsDialog::spbPreviewClick(TObject*) {
  if (spbPreview->Down())
    ShowPreview();
  else
    HidePreview();
}

void TppOutlineSettingsDialog::cbxEnabledClick(TObject*) {
  // The dependent controls follow the box first; their checks are kept while disabled and still go
  // into the request.
  UpdateEnabledStates();
  RequestPreview();
}

void TppOutlineSettingsDialog::cbxCreatePageNodesClick(TObject*) { RequestPreview(); }
void TppOutlineSettingsDialog::udPagesClick(TObject*, TUDBtnType) { RequestPreview(); }
void TppOutlineSettingsDialog::CheckTreeCheckChanged(TObject*) { RequestPreview(); }

void TppOutlineSettingsDialog::rbEntireReportClick(TObject*) {
  SetPageLimitEnabled(false);
  RequestPreview();
}

void TppOutlineSettingsDialog::rbPageLimitClick(TObject*) {
  SetPageLimitEnabled(true);
  RequestPreview();
}

void TppOutlineSettingsDialog::splSplitterMoved(TObject*) {
  // Keeps the splitter from lying over the settings panel, which may refuse to shrink below its
  // minimum width: dropped at 220 beside a panel 239 wide, it goes back to 239.
  if (splSplitter->Left() < pnlOutlineSettings->Width()) splSplitter->SetLeft(pnlOutlineSettings->Width());
}

void TppOutlineSettingsDialog::FormClose(TObject*, TCloseAction&) {
  if (closed_) return;
  // Set before the wait in StopPreviewThread, which can still run calls handed over by the worker;
  // a second close then returns at once.
  closed_ = true;
  SaveLayout();
  // Ends the worker, and with it the source's Restore, before the choices are written. Without OK
  // nothing more is written, and the report keeps the settings it had.
  StopPreviewThread();
  if (OKPressed) ApplySettings(OutlineReport());
  // Last, because ApplySettings reaches the participants through the states.
  FreeStates();
}

void RegisterOutlineSettingsDialogClasses() {
  RegisterReplaceableForm(TppCustomOutlineSettingsDialog::StaticClass(), TppOutlineSettingsDialog::StaticClass());
}

void UnregisterOutlineSettingsDialogClasses() {
  UnregisterReplaceableForm(TppCustomOutlineSettingsDialog::StaticClass());
}
