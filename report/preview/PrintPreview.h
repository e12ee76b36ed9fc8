// TppPrintPreview: the stand-alone preview window a producer opens when it prints to the
// screen: a status bar and a preview controller that builds everything else on the form.
// Registered as the form of the abstract previewer, so the print path finds it by that.
#pragma once

#include "platform/gui/StatusBar.h"
#include "report/foundation/Forms.h"
#include "report/preview/Preview.h"

class TppPrintPreview : public TppCustomPreviewer {
  KOVAR_CLASS(TppPrintPreview, TppCustomPreviewer)
  using OwnerType = TComponent;

  explicit TppPrintPreview(TComponent* aOwner);

  void LanguageChanged() override;
  TComponent* GetViewer() override { return Viewer(); }
  TppViewer* Viewer() const { return preview_ ? preview_->Viewer() : nullptr; }
  // Gives the viewer the form's producer and starts the preview.
  virtual void PrepareViewer();
  // The print path's call once the preview form settings are applied: prepares the viewer.
  void AfterPreviewFormSettings() override { PrepareViewer(); }
  void AfterConstruction() override;

  TppCustomPreview* Preview() const { return preview_; }
  TStatusBar* StatusBar() const { return statusBar_; }
  // Shows the producer's document name as the caption when activated.
  static bool DocumentNameCaption;

  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

 protected:
  void Activate() override;
  void BeforeDestruction() override;

 private:
  void CloseForm(TObject* Sender);

  TStatusBar* statusBar_ = nullptr;     // owned by the form
  TppCustomPreview* preview_ = nullptr;  // owned by the form, freed first
};
