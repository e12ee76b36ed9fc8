// A variable's calculation written in the calc dialog with the real pointer and keyboard: a
// right-click on the variable in the designer's workspace and a click on its Calculations
// command open the dialog, the field "Amount" is dragged from the toolbox's Data tab into the
// editor, the statement is typed around it, OK keeps it, and the preview shows the doubled
// amount.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <memory>

#include "platform/gui/DragDrop.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/Strings.h"
#include "report/designer/code/CalcDialog.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/code/ToolBox.h"
#include "report/engine/Band.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Field.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/Report.h"
#include "report/engine/Variable.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Page.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/preview/Viewer.h"
#include "report/script/CodeModule.h"
#include "report/script/EventHandler.h"

namespace calcdialogrealtest {

using namespace RealInput;

// Walks one calculation from the workspace to the preview: the variable's popup menu opens the
// modal TraCalcDialog, a toolbox field is dragged into its editor, and OK stores the text in the
// variable's OnCalc handler. The fixture supplies a one-row pipeline, the report and the window.
// Steps in the sequence take their screen points from lambdas, since the dialog and its list exist
// only once earlier steps have run; the checks on the handler and on the drawn texts follow after
// the sequence ends.
QMenu* ShownMenu() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu && menu->isVisible() ? menu : nullptr;
}

// The centre of the shown menu's entry captioned like the item.
QPoint EntryOf(TMenuItem* aItem) {
  QMenu* menu = ShownMenu();
  if (!menu || !aItem) return QPoint(-1, -1);
  String caption = aItem->Caption();
  // Accelerator marks are dropped on both sides, so a caption such as "&Calculations" still equals
  // an entry whose mark sits elsewhere or is absent.
  std::erase(caption, '&');
  for (QAction* action : menu->actions())
    if (action->isVisible() && action->text().remove('&') == QString::fromStdString(caption))
      return menu->mapToGlobal(menu->actionGeometry(action).center());
  return QPoint(-1, -1);
}

class CalcDialogRealTest : public RealInputTest {
 protected:
  CalcDialogRealTest() : settings_("kovar-calcdialogreal") {}

  void SetUp() override {
    RealInputTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be tested here before
    // anything is built.
    if (IsSkipped()) return;
    RegisterReportClasses();
    // TppLabel stands for the whole standard set: if it is already listed, the set was registered
    // before this test and TearDown must leave it registered.
    standardRegistered_ = GetComponentRegList()->IndexOf("TppLabel") >= 0;
    if (!standardRegistered_) RegisterStandardReportComponents();
    owner_.CreateNew();
    pipeline_ = new TppRowsPipeline(&owner_);
    pipeline_->SetName("plTest");
    pipeline_->SetUserName("plTest");
    // With automatic fields off, the pipeline lists just the field added below, which the test's
    // wait for a count of 1 needs.
    pipeline_->SetAutoCreateFields(false);
    auto* field = new TppField(&owner_);
    field->SetFieldName("Amount");
    field->SetFieldAlias("Amount");
    field->SetDataType(dtInteger);
    pipeline_->AddField(field);
    // One row holding 21: doubled by the calculation it draws as 42, a text the last check can
    // tell from the raw amount.
    pipeline_->SetData({"Amount"}, {{Variant(21)}});
    report_ = new TppReport(&owner_);
    report_->SetName("rptMain");
    report_->SetDataPipeline(pipeline_);
    report_->CreateDefaultBands();
    variable_ = new TppVariable(&owner_);
    variable_->SetName("Variable1");
    variable_->SetUserName("Variable1");
    variable_->SetBand(report_->FindBand(ppBandKindNo::Detail));
    variable_->SetSpBounds(10, 4, 80, 16);
    window_ = std::make_unique<TppDesignerWindow>(nullptr);
    window_->AfterConstruction();
    window_->SetBounds(20, 20, 800, 560);
    window_->SetReport(report_);
  }
  void TearDown() override {
    // The window goes while the report it shows still exists; owner_, a member, is destroyed only
    // after TearDown.
    window_.reset();
    if (!standardRegistered_) UnregisterStandardReportComponents();
    RealInputTest::TearDown();
  }

  TraEventHandler* Handler() {
    // Null both when the report has no code module and when the module has no OnCalc handler for
    // the variable.
    TraCodeModule* module = GetCodeModule(report_);
    return module ? module->FindEventHandler(variable_, "OnCalc") : nullptr;
  }
  // The texts the previewed page draws.
  std::vector<String> PreviewTexts() {
    std::vector<String> texts;
    TppPage* page = window_->Viewer() ? window_->Viewer()->GetCurrentPage() : nullptr;
    // A null page ends the loop before its first step, so a preview that is not ready yields an
    // empty list, which the test waits on.
    for (int i = 0; page && i < page->DrawCommandCount(); ++i)
      if (auto* text = dynamic_cast<TppDrawText*>(page->GetDrawCommand(i))) texts.push_back(text->Text());
    return texts;
  }

  TPrivateSettingsStorage settings_;
  bool standardRegistered_ = false;
  TForm owner_{nullptr};
  TppRowsPipeline* pipeline_ = nullptr;
  TppReport* report_ = nullptr;
  TppVariable* variable_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
};

TEST_F(CalcDialogRealTest, AFieldDraggedIntoTheCalculationIsDoubledInThePreview) {
  ASSERT_TRUE(ShowActive(window_.get()));
  TControl* control = variable_->DesignControl();
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return control->Visible() && control->Width() > 0; }));
  auto* menu = dynamic_cast<TppPopupMenu*>(control->PopupMenu());
  ASSERT_NE(menu, nullptr);
  TMenuItem* command = menu->ItemByName("Calculations");
  ASSERT_NE(command, nullptr);

  // Null until the sequence finds the dialog; the lambdas below capture it by reference and must
  // not be called before that.
  TraCalcDialog* dialog = nullptr;
  auto list = [&] { return dialog->Toolbox->Explorer()->List(); };
  auto amount = [&] {
    const TRect r = list()->Items()->Item(0)->DisplayRect(drBounds);
    return ScreenPointOf(list(), r.Left + 8, (r.Top + r.Bottom) / 2);
  };
  // Keeps the last text read, so the failure message can show it without touching a dialog that
  // may be gone.
  String lastBody;
  auto body = [&] { return lastBody = Trim(dialog->Editor->Edit()->Text()); };
  TSequence steps;
  steps.Click([&] { return ScreenPointOf(control, 6, 6); }, mbRight)
      .WaitFor([] { return ShownMenu() != nullptr; }, "the variable's menu up")
      .Click([&] { return EntryOf(command); })
      .WaitFor(
          [&] {
            // Assigned by the wait itself: another active form gives null and the wait goes on,
            // and later steps then use the dialog found here.
            dialog = dynamic_cast<TraCalcDialog*>(Screen->ActiveForm());
            return dialog && dialog->FormState().Contains(fsModal) && OnScreen(dialog);
          },
          "the calc dialog up")
      .WaitFor([&] { return OnScreen(list()); }, "its toolbox on screen")
      .WaitFor([&] { return list()->Items()->Count() == 1; }, "the pipeline's field listed")
      .Click(amount)
      .WaitFor([&] { return list()->Selected() != nullptr; }, "Amount selected")
      .Do([] { WaitOutDoubleClickTime(); })
      .MoveTo(amount)
      .Press()
      .MoveTo([&] { return amount() + QPoint(10, 0); })
      .WaitFor([&] { return list()->Dragging(); }, "past 5 pixels the field drags")
      .MoveTo([&] { return ScreenPointOf(dialog->Editor->Edit(), 60, 30); })
      .MoveTo([&] { return ScreenPointOf(dialog->Editor->Edit(), 44, 22); })
      .MoveTo([&] { return ScreenPointOf(dialog->Editor->Edit(), 40, 20); })
      .WaitFor(
          [&] {
            // The drag object may be absent, so it is checked before its target; releasing before
            // the editor is the target would drop the field elsewhere.
            TDragObject* dragged = CurrentDragObject();
            return dragged && dragged->DragTarget() == dialog->Editor->Edit();
          },
          "the drag over the editor")
      .Release()
      .WaitFor([&] { return body() == "Value := plTest['Amount']"; }, "the field's code after the template's Value :=")
      .PressKey(VK_END)
      .TypeText(" * 2;")
      .WaitFor([&] { return body() == "Value := plTest['Amount'] * 2;"; }, "the statement typed")
      .Click([&] { return ScreenPointOf(dialog->btnOK); })
      .WaitFor([&] { return Screen->ActiveForm() != dialog; }, "the dialog closed");
  const bool ran = steps.Run();
  if (!ran) {
    TCustomForm* active = Screen->ActiveForm();
    ADD_FAILURE() << "active form: " << (active ? active->ClassName() : String("none")) << ", menu shown: " << (ShownMenu() != nullptr)
                  << ", command visible: " << command->Visible() << ", text: [" << lastBody << "]";
  }
  // A failed run can leave the modal dialog open; the abort result lets its modal loop end before
  // the assertion leaves the test.
  if (!ran && dialog && Screen->ActiveForm() == dialog) dialog->SetModalResult(mrAbort);
  ASSERT_TRUE(ran);
  TraEventHandler* handler = Handler();
  ASSERT_NE(handler, nullptr);
  EXPECT_TRUE(handler->Compiled());
  EXPECT_EQ(Trim(handler->GetBody()), "Value := plTest['Amount'] * 2;");

  window_->ActivatePage(window_->tshPreview);
  ASSERT_TRUE(WaitUntil([&] { return !PreviewTexts().empty(); })) << "the preview shows its page";
  const std::vector<String> texts = PreviewTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "42"), texts.end());
}

}  // namespace calcdialogrealtest
