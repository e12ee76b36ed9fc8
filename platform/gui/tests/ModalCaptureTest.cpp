// A click whose handler opens something modal: the control lets go of the mouse before the
// click is reported, and every modal form or box starts with no control holding the mouse
// (else the box on screen would never get a click).
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>
#include <functional>
#include <ostream>
#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// Who holds the mouse at a moment: the capture control and Qt's grabbing widget.
struct Holders {
  TControl* Capture = reinterpret_cast<TControl*>(1);
  QWidget* Grabber = reinterpret_cast<QWidget*>(1);
  static Holders Now() { return {GetCaptureControl(), QWidget::mouseGrabber()}; }
};

struct Handler : TObject {
  std::function<void()> Run;
  Holders InClick;
  int Clicks = 0;
  void Click(TObject*) {
    ++Clicks;
    InClick = Holders::Now();
    Run();
  }
  void MouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) { Run(); }
};

struct ModalCase {
  const char* Name;
  std::function<void()> Open;
};
void PrintTo(const ModalCase& c, std::ostream* os) { *os << c.Name; }

class ModalCaptureTest : public ::testing::TestWithParam<ModalCase> {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(0, 0, 300, 200);
    form_->Show();
    TestKit::ProcessMessages();
  }
  void TearDown() override {
    form_.reset();
    TestKit::ProcessMessages();
  }
  // Answers every modal request as a person would, noting who held the mouse as it opened.
  TModalResponder Responder() {
    return [this](TModalRequest& r) {
      ++asked_;
      inModal_ = Holders::Now();
      r.Result = r.Kind == mkMessage ? 0 : mrOk;
      if (r.Kind == mkForm) static_cast<TCustomForm*>(r.Subject)->SetModalResult(mrOk);
    };
  }
  std::unique_ptr<TForm> form_;
  int asked_ = 0;
  Holders inModal_;
};

TEST_P(ModalCaptureTest, AButtonsClickHandlerOpensItWithNoControlHoldingTheMouse) {
  auto* button = new TButton(form_.get());
  button->SetParent(form_.get());
  button->SetBounds(10, 10, 100, 30);
  Handler handler;
  handler.Run = GetParam().Open;
  button->OnClick = TNotifyEvent(&handler, &Handler::Click);
  TModalResponderScope scope(Responder());

  TestKit::MouseDown(button, 5, 5);
  // The press takes the capture, as on the system.
  EXPECT_EQ(GetCaptureControl(), button);
  EXPECT_EQ(QWidget::mouseGrabber(), button->Widget());
  TestKit::MouseUp(button, 5, 5);

  EXPECT_EQ(handler.Clicks, 1);
  EXPECT_EQ(handler.InClick.Capture, nullptr);
  EXPECT_EQ(handler.InClick.Grabber, nullptr);
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(inModal_.Capture, nullptr);
  EXPECT_EQ(inModal_.Grabber, nullptr);
}

TEST_P(ModalCaptureTest, AModalOpenedWhileAControlHoldsTheMouseCancelsTheCapture) {
  // A panel's mouse-down handler runs while the panel holds the capture.
  auto* panel = new TPanel(form_.get());
  panel->SetParent(form_.get());
  panel->SetBounds(10, 60, 200, 80);
  Handler handler;
  handler.Run = GetParam().Open;
  panel->OnMouseDown = TMouseEvent(&handler, &Handler::MouseDown);
  panel->OnClick = TNotifyEvent(&handler, &Handler::Click);
  TModalResponderScope scope(Responder());

  TestKit::Click(panel, 20, 20);

  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(inModal_.Capture, nullptr);
  EXPECT_EQ(inModal_.Grabber, nullptr);
  // The cancelled press is no click when the button comes up (WM_CANCELMODE forgot it).
  EXPECT_EQ(handler.Clicks, 0);
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Modals, ModalCaptureTest,
    ::testing::Values(ModalCase{"MessageBox", [] { ShowMessage("Saved."); }},
                      ModalCase{"InputBox", [] { InputBox("Rate", "New rate:", "1.5"); }},
                      ModalCase{"Form",
                                [] {
                                  std::unique_ptr<TForm> dialog(NewForm<TForm>(nullptr));
                                  dialog->ShowModal();
                                }}),
    [](const ::testing::TestParamInfo<ModalCase>& info) { return std::string(info.param.Name); });

}  // namespace
