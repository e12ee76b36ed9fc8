// A real pointer and real keys on a virtual X display: a click on a button whose handler asks
// a question in a message box and a click on the box's button that answers it; keys typed into
// a mask edit; an item chosen from a drop-down list.
#include <gtest/gtest.h>

#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMessageBox>
#include <memory>
#include <vector>

#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FontMapping.h"
#include "platform/gui/Form.h"
#include "platform/gui/MaskEdit.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/SysUtils.h"

namespace {

using namespace RealInput;

class RealPointerTest : public RealInputTest {};

struct Question : TObject {
  Integer Answer = -1;
  int Clicks = 0;
  void Click(TObject*) {
    ++Clicks;
    Answer = MessageDlg("Post the journal?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0);
  }
};

bool Shown(QWidget* W) { return W->isVisible() && W->window()->windowHandle() && W->window()->windowHandle()->isExposed(); }

// The box's Yes button once the box is on the screen, else null.
QAbstractButton* YesOfTheBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !Shown(box)) return nullptr;
  for (QAbstractButton* b : box->buttons())
    if (b->text() == QStringLiteral("&Yes") && Shown(b)) return b;
  return nullptr;
}

TEST_F(RealPointerTest, AClickOpensAMessageBoxThatAClickAnswers) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(40, 40, 320, 200);
  form->SetCaption("Journal");
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(20, 20, 120, 30);
  button->SetCaption("Post");
  Question question;
  button->OnClick = TNotifyEvent(&question, &Question::Click);
  ASSERT_TRUE(ShowActive(form.get()));

  QFont boxFont;
  TSequence steps;
  steps.Click([&] { return ScreenPointOf(button); })
      .WaitFor([] { return YesOfTheBox() != nullptr; }, "the message box on the screen")
      .Do([&] { boxFont = QApplication::activeModalWidget()->font(); })
      .Click([] { return YesOfTheBox()->mapToGlobal(YesOfTheBox()->rect().center()); })
      .WaitFor([&] { return question.Answer != -1; }, "the answer");
  const bool ran = steps.Run();
  // A box left standing by a failed step is closed, so the test ends.
  if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
  ASSERT_TRUE(ran);
  EXPECT_EQ(question.Clicks, 1);
  EXPECT_EQ(question.Answer, mrYes);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  // The box speaks in the forms' font.
  const QFont formFont = MakeQFont(*form->Font());
  EXPECT_EQ(boxFont.family(), formFont.family());
  EXPECT_EQ(boxFont.pixelSize(), formFont.pixelSize());
}

// Real keys typed into a mask edit: the window shows each character as it is typed, not only
// the text the control keeps.
TEST_F(RealPointerTest, RealKeysTypedIntoAMaskEditShowAsTheyAreTyped) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(60, 60, 240, 120);
  auto* box = new TMaskEdit(form.get());
  box->SetParent(form.get());
  box->SetBounds(20, 20, 60, 21);
  box->SetEditMask("999\\ %;0; ");
  box->SetText("100");
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_TRUE(Click(ScreenPointOf(box)));
  ASSERT_TRUE(WaitUntil([&] { return box->Focused(); }));
  ASSERT_TRUE(PressKey(VK_HOME));
  ASSERT_TRUE(PressKey(VK_END, TShiftState{ssShift}));
  ASSERT_EQ(box->SelLength(), 5);
  for (const auto& [key, shown] : {std::pair<const char*, const char*>{"6", "6   %"}, {"0", "60  %"}}) {
    ASSERT_TRUE(TypeText(key));
    EXPECT_EQ(TestKit::ShownText(box), shown);
  }
  EXPECT_EQ(box->Text(), "60");
}

struct ComboEvents : TObject {
  TComboBox* Combo = nullptr;
  std::vector<Integer> ClosedAt;
  int Clicks = 0;
  void CloseUp(TObject*) { ClosedAt.push_back(Combo->ItemIndex()); }
  void Click(TObject*) { ++Clicks; }
};

// A size chosen from a drop-down list with the real pointer: the list closes, tells its
// owner once with the chosen item, and keeps no hold of the pointer, so the next click
// goes where it is aimed.
TEST_F(RealPointerTest, AnItemChosenFromADropDownListClosesItAndTheNextClickGoesElsewhere) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(60, 60, 320, 240);
  auto* combo = new TComboBox(form.get());
  combo->SetParent(form.get());
  combo->SetBounds(40, 120, 57, 21);
  combo->SetStyle(csDropDownList);
  for (int size = 5; size <= 14; ++size) combo->Items()->Add(IntToStr(size));
  combo->SetItemIndex(4);
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(180, 20, 80, 25);
  button->SetCaption("Close");
  ComboEvents events;
  events.Combo = combo;
  combo->OnCloseUp = TNotifyEvent(&events, &ComboEvents::CloseUp);
  button->OnClick = TNotifyEvent(&events, &ComboEvents::Click);
  ASSERT_TRUE(ShowActive(form.get()));

  auto* qcombo = qobject_cast<QComboBox*>(combo->Widget());
  ASSERT_NE(qcombo, nullptr);
  ASSERT_TRUE(Click(ScreenPointOf(combo)));
  QAbstractItemView* list = qcombo->view();
  ASSERT_TRUE(WaitUntil([&] { return Shown(list); }));
  const QRect item = list->visualRect(list->model()->index(9, 0));
  const QPoint onItem(list->viewport()->width() / 2, item.center().y());
  ASSERT_TRUE(list->viewport()->rect().contains(onItem));
  ASSERT_TRUE(Click(list->viewport()->mapToGlobal(onItem)));
  ASSERT_TRUE(WaitUntil([&] { return !list->isVisible() && !events.ClosedAt.empty(); }));
  EXPECT_EQ(combo->ItemIndex(), 9);
  EXPECT_EQ(events.ClosedAt, std::vector<Integer>{9});
  EXPECT_EQ(GetCaptureControl(), nullptr);

  ASSERT_TRUE(Click(ScreenPointOf(button)));
  EXPECT_EQ(events.Clicks, 1);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(events.ClosedAt.size(), 1u);
}

}  // namespace
