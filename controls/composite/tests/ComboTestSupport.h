// Combos for the library's tests: one whose drop-down stays open until closed, counting what
// happens to it, and one that publishes the button's properties for the form stream.
#pragma once

#include <memory>
#include <vector>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/DBCustomCombo.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"

// Opens on DropDown and stays open until CloseUp, which it records; counts faces and repaints.
class TOpenStayingCombo : public TwwDBCustomCombo {
  KOVAR_CLASS(TOpenStayingCombo, TwwDBCustomCombo)

  explicit TOpenStayingCombo(TComponent* AOwner) : TwwDBCustomCombo(AOwner) {}
  bool StaysOpen = true;  // false: the base's drop-down (the dialog handler)
  int Opens = 0;
  std::vector<bool> Closes;  // the Accept of each CloseUp
  int FacesDrawn = 0;
  int Repaints = 0;

  void DropDown() override {
    ++Opens;
    if (StaysOpen) SetDroppedDownMark(true);
    else TwwDBCustomCombo::DropDown();
  }
  void CloseUp(bool Accept) override {
    Closes.push_back(Accept);
    TwwDBCustomCombo::CloseUp(Accept);
    SetDroppedDownMark(false);
  }
  void DrawButton(TCanvas* Canvas, const TRect& Rect, TButtonState ButtonState, const TControlState& ControlState,
                  bool& DefaultPaint) override {
    ++FacesDrawn;
    TwwDBCustomCombo::DrawButton(Canvas, Rect, ButtonState, ControlState, DefaultPaint);
  }
  void Repaint() override {
    ++Repaints;
    TwwDBCustomCombo::Repaint();
  }
  void SetListOnly(bool Value) { SetEditStyle(Value ? 1 : 0); }
  void SetOpen(bool Value) { SetDroppedDownMark(Value); }
  using TwwDBCustomCombo::ButtonClick;
  using TwwDBCustomCombo::KeyDown;
  using TwwDBCustomCombo::KeyPress;
};

class TStreamedCombo : public TwwDBCustomCombo {
  KOVAR_CLASS(TStreamedCombo, TwwDBCustomCombo)

  explicit TStreamedCombo(TComponent* AOwner) : TwwDBCustomCombo(AOwner) {}
  static void Publish(TPublisher<TStreamedCombo>& p) { PublishComboButtonProperties(p); }
};

class ComboFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    InitializeCompositeLibrary();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 250, 100, 21);
  }
  void TearDown() override {
    form.reset();
    ResetSystemMetricsForTest();
    TestKit::ProcessMessages();
  }
  template <class T = TOpenStayingCombo>
  T* NewCombo(TWinControl* Parent = nullptr) {
    auto* combo = new T(form.get());
    combo->SetAutoSize(false);
    combo->SetParent(Parent ? Parent : form.get());
    combo->SetBounds(10, 10, 120, 24);
    return combo;
  }
  std::unique_ptr<TForm> form;
  TEdit* other = nullptr;
};
