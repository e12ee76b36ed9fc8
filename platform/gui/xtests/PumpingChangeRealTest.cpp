// A list box whose change handler handles events (as a preview that prints does) hears the
// button's release inside that handler, before its own press handling has ended: the pointer
// must not stay captured by the list, or the next click, on another control, never lands.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Form.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Button.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

class PumpingChangeRealTest : public RealInputTest {};

struct PumpingLog : TObject {
  int Ups = 0, Changes = 0, ButtonClicks = 0;
  bool ReleasedInsideChange = false;
  void MouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) { ++Ups; }
  void Change(TObject*) {
    ++Changes;
    ReleasedInsideChange = WaitUntil([this] { return Ups > 0; });
  }
  void ButtonClick(TObject*) { ++ButtonClicks; }
};

TEST_F(PumpingChangeRealTest, AClickAfterARowChosenByAPumpingChangeHandlerReachesTheButton) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(40, 40, 340, 240);
  auto* list = Place<TListBox>(form.get(), Rect(10, 10, 170, 210));
  for (const char* caption : {"Adams", "Brown", "Clark"}) list->Items()->Add(caption);
  auto* button = Place<TButton>(form.get(), Rect(200, 10, 300, 40));
  PumpingLog log;
  list->OnMouseUp = TMouseEvent(&log, &PumpingLog::MouseUp);
  list->OnChange = TNotifyEvent(&log, &PumpingLog::Change);
  button->OnClick = TNotifyEvent(&log, &PumpingLog::ButtonClick);
  ASSERT_TRUE(ShowActive(form.get()));

  const TRect row = list->ItemRect(1);
  ASSERT_TRUE(TSequence()
                  .Click([&] { return ScreenPointOf(list, row.Left + 20, (row.Top + row.Bottom) / 2); })
                  .WaitFor([&] { return log.Changes == 1 && log.Ups == 1; }, "the row chosen")
                  .Click([&] { return ScreenPointOf(button); })
                  .WaitFor([&] { return log.ButtonClicks == 1; }, "the button's click")
                  .Run());
  EXPECT_TRUE(log.ReleasedInsideChange);
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

}  // namespace
