// A print preview form opened offscreen on a producer of the tests' own, as the screen
// path of the print flow opens it: form, report, viewer prepared, shown, pages printed.
#pragma once

#include <gtest/gtest.h>

#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/foundation/tests/ReportFixture.h"
#include "report/preview/PrintPreview.h"

// Clears its pointer when the form frees itself.
class TFormWatcher : public TComponent {
  KOVAR_CLASS(TFormWatcher, TComponent)
 public:
  using TComponent::TComponent;
  void Watch(TComponent* aForm) {
    Watched = aForm;
    aForm->FreeNotification(this);
  }
  TComponent* Watched = nullptr;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Watched) Watched = nullptr;
  }
};

struct PreviewHarness {
  explicit PreviewHarness(Integer pageCount, Integer width = 700, Integer height = 600) {
    EnsureGuiApplication();
    Report.PageCount = pageCount;
    Report.PrinterSetup()->PageDef()->SetmmWidth(Report.PageWidth);
    Report.PrinterSetup()->PageDef()->SetmmHeight(Report.PageHeight);
    TppForm* made = ppCreateReplaceableForm(TppCustomPreviewer::StaticClass(), nullptr);
    Form = dynamic_cast<TppPrintPreview*>(made);
    EXPECT_NE(Form, nullptr);
    Watcher.Watch(Form);
    Form->SetBounds(0, 0, width, height);
    Form->SetReport(&Report);
  }
  ~PreviewHarness() {
    if (Watcher.Watched) delete Form;
  }
  // Prepares the viewer as the print path does, shows the form and prints the first page.
  void Open() {
    Form->AfterPreviewFormSettings();
    Form->Show();
    TestKit::ProcessMessages();
    Report.Print();
    TestKit::ProcessMessages();
  }
  bool FormAlive() const { return Watcher.Watched != nullptr; }
  TppViewer* Viewer() const { return Form->Viewer(); }
  TppPreview* Preview() const { return dynamic_cast<TppPreview*>(Form->Preview()); }

  TFixtureReport Report{nullptr};
  TFormWatcher Watcher{nullptr};
  TppPrintPreview* Form = nullptr;
};
