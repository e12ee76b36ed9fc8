/*
 * Builds a preview window and ties it to a plug-in that carries the viewer. After construction the
 * status bar is made first, then the plug-in that receives it; keys, close requests and language
 * changes then pass between form and plug-in. PrepareViewer later hands over the report and starts
 * the preview. The plug-in may be null, so the methods that use it test for that.
 */
#include "report/preview/PrintPreview.h"

#include "platform/components/ComponentStreams.h"
#include "platform/gui/Colors.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/ResourceManager.h"
#include "report/preview/PreviewRegistrations.h"

namespace {

constexpr const char* kPrintPreviewLayout = R"(object TppPrintPreview
  BorderIcons = [biSystemMenu, biMinimize, biMaximize]
  BorderStyle = bsSizeable
  Caption = 'Print Preview'
  ClientHeight = 323
  ClientWidth = 547
  Color = clBtnFace
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Position = poScreenCenter
end
)";

}  // namespace

bool TppPrintPreview::DocumentNameCaption = false;

TppPrintPreview::TppPrintPreview(TComponent* aOwner) : TppCustomPreviewer(aOwner) {}

void TppPrintPreview::AfterConstruction() {
  TppCustomPreviewer::AfterConstruction();
  FormCreate(this);
  // The layout text names no event handlers, so they are attached here.
  OnKeyDown = TKeyEvent(this, &TppPrintPreview::FormKeyDown);
  OnClose = TCloseEvent(this, &TppPrintPreview::FormClose);
}

void TppPrintPreview::FormCreate(TObject* Sender) {
  (void)Sender;
  statusBar_ = new TStatusBar(this);
  statusBar_->SetParent(this);
  statusBar_->SetSimplePanel(false);
  statusBar_->SetAlign(alBottom);
  statusBar_->Panels()->Clear();
  static_cast<TStatusPanel*>(statusBar_->Panels()->Add())->SetWidth(275);
  preview_ = TppPreviewPlugIn::CreatePreviewPlugIn(this);
  if (!preview_) return;
  preview_->SetStatusBar(statusBar_);
  preview_->OnCloseRequest = TNotifyEvent(this, &TppPrintPreview::CloseForm);
  // The preview's keys (Esc, the page keys) work from the moment the window shows: its hidden
  // edit, which hands them to the preview, is the control the form focuses first.
  if (auto* preview = dynamic_cast<TppPreview*>(preview_)) SetActiveControl(preview->HiddenEdit());
}

void TppPrintPreview::BeforeDestruction() {
  TppCustomPreviewer::BeforeDestruction();
  FormDestroy(this);
}

void TppPrintPreview::FormDestroy(TObject* Sender) {
  (void)Sender;
  // Freed here, while the status bar it was given still exists. Clearing the pointer makes Viewer
  // answer null and FormKeyDown do nothing from then on.
  delete preview_;
  preview_ = nullptr;
}

void TppPrintPreview::FormClose(TObject* Sender, TCloseAction& Action) {
  (void)Sender;
  // The form frees itself once closed, so nobody may use a pointer to it after that.
  Action = caFree;
}

void TppPrintPreview::FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  (void)Sender;
  if (preview_) preview_->KeyDown(Key, Shift);
}

void TppPrintPreview::CloseForm(TObject* Sender) {
  (void)Sender;
  Close();
}

void TppPrintPreview::PrepareViewer() {
  if (!preview_) return;
  // A report that is no TppProducer is not passed to the viewer, yet BeforePreview still runs.
  if (auto* producer = dynamic_cast<TppProducer*>(Report())) preview_->Viewer()->SetReport(producer);
  preview_->BeforePreview();
}

void TppPrintPreview::LanguageChanged() {
  SetCaption(ppLoadStr(23));
  if (preview_) preview_->LanguageChanged();
}

void TppPrintPreview::Activate() {
  // Runs on each activation, so the document name replaces a caption that LanguageChanged loaded
  // earlier.
  if (DocumentNameCaption)
    if (auto* producer = dynamic_cast<TppProducer*>(Report())) SetCaption(producer->PrinterSetup()->DocumentName());
  TppCustomPreviewer::Activate();
}

void RegisterPrintPreviewClasses() {
  RegisterResourceText("TppPrintPreview", kPrintPreviewLayout);
  RegisterReplaceableForm(TppCustomPreviewer::StaticClass(), TppPrintPreview::StaticClass());
}

void UnregisterPrintPreviewClasses() {
  UnregisterReplaceableForm(TppCustomPreviewer::StaticClass());
}
