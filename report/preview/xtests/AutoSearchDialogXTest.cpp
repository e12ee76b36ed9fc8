// The autosearch dialog with real keys on a display: the focus starts in the first panel's edit,
// Tab walks to the range's two ends, Enter presses OK, which a refused value answers with its
// red message while the dialog stays up, and Esc leaves without storing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Label.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/engine/AutoSearchField.h"
#include "report/preview/AutoSearchForm.h"
#include "report/preview/AutoSearchNotebook.h"
#include "report/preview/AutoSearchPanels.h"

namespace {

using namespace RealInput;

// Only gives this file's tests their own suite name; the display and input support comes from
// RealInputTest.
class AutoSearchDialogXTest : public RealInputTest {};

// A form whose button asks for the values as a report does.
struct Asker : TObject {
  // Members are destroyed in reverse order, so the dialog goes first and Owner, which the search
  // fields are created under, goes last. The fields' initializers also need Owner to be
  // constructed already.
  TComponent Owner{nullptr};
  std::unique_ptr<TForm> Form{NewForm<TForm>(nullptr)};
  TButton* Button = Place<TButton>(Form.get(), Rect(20, 20, 140, 50));
  std::unique_ptr<TppForm> Dialog;
  // Side must be given a single string, while Amount is an optional currency range, so its two
  // ends can be left half filled.
  TppAutoSearchField* Side = NewField("Side", soEqual, dtString, true);
  TppAutoSearchField* Amount = NewField("Amount", soBetween, dtCurrency, false);
  TModalResult Result = mrNone;

  Asker() {
    Form->SetBounds(40, 40, 300, 200);
    Form->SetCaption("Asker");
    // The modal loop runs inside this click handler, so the steps of a sequence have to go on
    // while Ask has not yet returned.
    Button->OnClick = TNotifyEvent(this, &Asker::Ask);
    // The dialog is requested through its base class in the next line, so the registration comes
    // before it.
    ppRegisterAutoSearchDialog();
    Dialog.reset(ppCreateReplaceableForm(TppCustomAutoSearchDialog::StaticClass(), nullptr));
    // The fields go in before Init, and PanelOf is asked for their panels only after both.
    Search()->SetAutoSearchFields({Side, Amount});
    Search()->Init();
  }
  TppAutoSearchField* NewField(const String& alias, TppSearchOperatorType op, TppDataType type, bool mandatory) {
    auto* field = new TppAutoSearchField(&Owner);
    field->SetFieldAlias(alias);
    field->SetSearchOperator(op);
    field->SetDataType(type);
    field->SetMandatory(mandatory);
    return field;
  }
  TppAutoSearchDialog* Search() const { return dynamic_cast<TppAutoSearchDialog*>(Dialog.get()); }
  // Null when the field's panel is of another class; the test asserts both panels before it uses
  // them.
  template <class T>
  T* PanelOf(TppAutoSearchField* field) const {
    return dynamic_cast<T*>(Search()->Notebook()->PanelOf(field));
  }
  // Result changes only after ShowModal has returned, so a value other than mrNone tells the
  // waiting steps that the modal loop is over.
  void Ask(TObject*) { Result = Dialog->ShowModal(); }
};

TEST_F(AutoSearchDialogXTest, KeysFillThePanelsAndEnterClosesOnlyOnceEveryValueIsAccepted) {
  Asker asker;
  ASSERT_NE(asker.Search(), nullptr);
  auto* side = asker.PanelOf<TppSimpleSearchPanel>(asker.Side);
  auto* range = asker.PanelOf<TppBetweenSearchPanel>(asker.Amount);
  ASSERT_TRUE(side && range);
  ASSERT_TRUE(ShowActive(asker.Form.get()));
  TppAutoSearchDialog* dialog = asker.Search();

  TSequence steps;
  // The targets and conditions are lambdas because they are worked out when their step runs: the
  // panels' edits are on screen only once the click has opened the dialog.
  steps.Click([&] { return ScreenPointOf(asker.Button); })
      .WaitFor([&] { return dialog->FormState().Contains(fsModal) && OnScreen(side->Edit) && side->Edit->Focused(); },
               "the dialog up with the focus in the first edit")
      .TypeText("D")
      .PressKey(VK_TAB)
      .WaitFor([&] { return range->Edit->Focused(); }, "the range's low end focused")
      .TypeText("100")
      .PressKey(VK_RETURN)
      .WaitFor([&] { return range->ErrorLabel->Visible(); }, "the refused range marked")
      .Do([&] {
        EXPECT_EQ(range->ErrorLabel->Caption(), "Both values must be entered.");
        EXPECT_TRUE(dialog->Visible());
        EXPECT_EQ(asker.Side->SearchExpression(), "");  // nothing stored yet
      })
      .Click([&] { return ScreenPointOf(range->SecondEdit); })
      .WaitFor([&] { return range->SecondEdit->Focused(); }, "the range's high end focused")
      .TypeText("500")
      .PressKey(VK_RETURN)
      .WaitFor([&] { return asker.Result != mrNone; }, "the dialog ended");
  const bool ran = steps.Run();
  // A sequence that failed may leave the dialog modal. mrAbort asks it to end before the assertion
  // leaves the test and destroys asker.
  if (!ran && dialog->FormState().Contains(fsModal)) dialog->SetModalResult(mrAbort);
  ASSERT_TRUE(ran);
  EXPECT_EQ(asker.Result, mrOk);
  EXPECT_EQ(asker.Side->SearchExpression(), "D");
  // The two ends are stored as one text, low end first, joined by a comma.
  EXPECT_EQ(asker.Amount->SearchExpression(), "100,500");

  // Asked again: Esc leaves what was typed unstored.
  asker.Result = mrNone;
  // Result was set back to mrNone first, or the mrOk of the first round would satisfy the last
  // wait at once.
  TSequence again;
  again.Click([&] { return ScreenPointOf(asker.Button); })
      .WaitFor([&] { return dialog->FormState().Contains(fsModal) && side->Edit->Focused(); }, "the dialog up again")
      .TypeText("C")
      .PressKey(VK_ESCAPE)
      .WaitFor([&] { return asker.Result != mrNone; }, "the dialog ended");
  const bool ranAgain = again.Run();
  if (!ranAgain && dialog->FormState().Contains(fsModal)) dialog->SetModalResult(mrAbort);
  ASSERT_TRUE(ranAgain);
  EXPECT_EQ(asker.Result, mrCancel);
  // The "D" of the first round is still stored; had Esc stored the edit, the typed "C" would show
  // here.
  EXPECT_EQ(asker.Side->SearchExpression(), "D");
}

}  // namespace
