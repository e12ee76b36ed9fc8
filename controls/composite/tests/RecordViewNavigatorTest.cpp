// The navigator's record view button makes the real record view dialog, owned by the navigator
// and bound to its data source, and executes it: the view's form appears over the navigator's
// table, and a second click executes the same dialog again.
#include "controls/composite/tests/NavigatorTestSupport.h"

#include <vector>

#include "controls/composite/RecordViewDialog.h"
#include "platform/gui/Application.h"

namespace {

class RecordViewNavigatorTest : public NavigatorFixture {};

TEST_F(RecordViewNavigatorTest, TheButtonCreatesAndExecutesTheRecordView) {
  nav->SetDataSource(source.get());
  TwwNavButton* view = nav->Buttons()->Add(nbsRecordViewDialog);
  std::vector<String> codesShown;
  TModalResponderScope responder{[&](TModalRequest& request) {
    auto* form = dynamic_cast<TwwRecordViewForm*>(request.Subject);
    ASSERT_NE(form, nullptr) << "the record view's form";
    for (TControl* control : form->Dialog->PlacedControls())
      if (auto* edit = dynamic_cast<TwwDBEdit*>(control); edit && edit->DataField() == "CODE")
        codesShown.push_back(edit->Text());
    form->Dialog->CancelButton()->Click();
  }};
  view->Click();
  auto* dialog = dynamic_cast<TwwRecordViewDialog*>(view->Dialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Owner(), nav);
  EXPECT_EQ(dialog->DataSource(), source.get());
  table->Next();
  view->Click();
  EXPECT_EQ(view->Dialog(), dialog);
  EXPECT_EQ(codesShown, (std::vector<String>{"E01", "E02"}));
  EXPECT_EQ(dialog->Form(), nullptr) << "the modal form is gone after each run";
}

}  // namespace
