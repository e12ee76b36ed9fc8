// A DB text's display format chosen with the real pointer: a right-click on the text's design
// control opens its menu, the format command opens the format dialog, a click on a listed format
// and OK give the text that format. The designer is a form of the test's own that makes the
// band panels and design controls the report asks for and readies a menu as it pops up.
#include <gtest/gtest.h>

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/dialogs/FormatDialog.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBText.h"
#include "report/engine/DesignControls.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/Report.h"
#include "report/foundation/DisplayFormat.h"

namespace displayformatrealtest {

using namespace RealInput;

// Stands in for the designer in a test that changes a DB text's format through its popup menu and
// the format dialog. The fixture names this form as the report's designer and then asks for design
// controls; the form answers the report's messages by making a panel for the band and a control
// for the text. The right-click on that control brings up the report's menu, whose handler here
// lets the component adjust it. From there the steps find menu entries and list rows through the
// Qt widgets and compare the text's format at the end.
class TLayoutForm : public TForm {
  KOVAR_CLASS(TLayoutForm, TForm)
  using OwnerType = TComponent;

 public:
  using TForm::TForm;
  // LParam carries the component that needs a panel or control, and the answer is given by setting
  // it on that component. Message numbers count only together with the designer's WParam. Each
  // message, answered or not, still goes on to TForm.
  void WndProc(TMessage& Message) override {
    if (Message.WParam == ppDesignerMessageParam) {
      if (Message.Msg == ppDesignerMsg::BandDesignControlsCreated) {
        auto* panel = new TppDesignBand(this);
        panel->SetParent(this);
        panel->SetTop(200);
        reinterpret_cast<TppBand*>(Message.LParam)->SetDesignPanel(panel);
      } else if (Message.Msg == ppDesignerMsg::CreateDesignControl) {
        auto* control = new TppDesignControl(this);
        control->SetParent(this);
        reinterpret_cast<TppPrintable*>(Message.LParam)->SetDesignControl(control);
      }
    }
    TForm::WndProc(Message);
  }
  // The report's menus call this as they pop up: the menu is readied for the component whose
  // control was right-clicked.
  void MenuPopup(TObject* Sender) {
    // Each cast may give null, for a sender that is no report menu or a menu popped up over
    // something else, and then the menu is left as it is.
    auto* menu = dynamic_cast<TppPopupMenu*>(Sender);
    auto* control = menu ? dynamic_cast<TppDesignControl*>(menu->PopupComponent()) : nullptr;
    if (auto* component = control ? dynamic_cast<TppComponent*>(control->Component()) : nullptr)
      component->UpdatePopupMenu(menu);
  }
};

QMenu* ShownMenu() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu && menu->isVisible() ? menu : nullptr;
}

// Works on its own copy, so the item's caption stays untouched: "&Format" becomes "Format".
String WithoutAmpersands(String aText) {
  std::erase(aText, '&');
  return aText;
}

// The centre of the shown menu's entry captioned like the item.
QPoint EntryOf(TMenuItem* aItem) {
  QMenu* menu = ShownMenu();
  if (!menu) return QPoint(-1, -1);
  // Both captions lose their ampersands before they are compared, as the shown entry may mark its
  // accelerator differently.
  const QString wanted = QString::fromStdString(WithoutAmpersands(aItem->Caption()));
  for (QAction* action : menu->actions())
    if (action->isVisible() && action->text().remove('&') == wanted)
      return menu->mapToGlobal(menu->actionGeometry(action).center());
  return QPoint(-1, -1);
}

QPoint RowPoint(TListBox* aList, int aRow) {
  auto* view = qobject_cast<QAbstractItemView*>(aList->Widget());
  if (!view) return QPoint(-1, -1);
  const QRect r = view->visualRect(view->model()->index(aRow, 0));
  // A point 20 pixels in from the row's left edge, which does not depend on how wide the row is.
  return view->viewport()->mapToGlobal(QPoint(r.left() + 20, r.center().y()));
}

class DisplayFormatRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    // A skip in the base SetUp returns only from that function. Leaving here keeps report_ null,
    // which TearDown checks for.
    if (IsSkipped()) return;
    form_ = std::make_unique<TLayoutForm>(nullptr);
    form_->CreateNew();
    form_->AfterConstruction();
    form_->SetBounds(40, 40, 400, 300);
    form_->SetCaption("Layout");
    report_ = new TppReport(&owner_);
    auto* detail = new TppDetailBand(&owner_);
    detail->SetReport(report_);
    text_ = new TppDBText(&owner_);
    text_->SetBand(detail);
    text_->SetSpBounds(40, 30, 120, 20);
    // The designer and the menu handler are set before CreateDesignControls, whose requests for a
    // panel and a control this form has to answer.
    report_->SetReportDesigner(form_.get());
    report_->SetPopupMenuHandler(TNotifyEvent(form_.get(), &TLayoutForm::MenuPopup));
    report_->CreateDesignControls();
  }
  // The panel and the control are children of the form, so they are freed while it still stands.
  // The report belongs to owner_ and outlives the form, so it must let go of its designer first.
  void TearDown() override {
    if (report_) {
      report_->FreeDesignControls();
      report_->SetReportDesigner(nullptr);
    }
    form_.reset();
    RealInputTest::TearDown();
  }

  TComponent owner_{nullptr};
  std::unique_ptr<TLayoutForm> form_;
  TppReport* report_ = nullptr;
  TppDBText* text_ = nullptr;
};

TEST_F(DisplayFormatRealTest, ARightClickedDBTextTakesTheFormatClickedInItsDialog) {
  ASSERT_TRUE(ShowActive(form_.get()));
  TControl* control = text_->DesignControl();
  ASSERT_NE(control, nullptr);
  auto* menu = dynamic_cast<TppPopupMenu*>(control->PopupMenu());
  ASSERT_NE(menu, nullptr);
  TMenuItem* command = menu->ItemByName("DisplayFormat");
  ASSERT_NE(command, nullptr);
  TStringList formats;
  ppGetDisplayFormats(dtString, formats);
  ASSERT_GT(formats.Count(), 1);
  const String second = formats.Strings(1);
  // The format is what follows the \x01 in the entry: "a\x01b" gives "b". Without that character
  // find returns npos, adding 1 wraps to 0, and the whole entry is taken.
  const String format = second.substr(second.find('\x01') + 1);

  // Filled in by the step that waits for the dialog; the later steps use it and run only if that
  // wait succeeded.
  TppFormatDialog* dialog = nullptr;
  TSequence steps;
  steps.Click([&] { return ScreenPointOf(control); }, mbRight)
      .WaitFor([] { return ShownMenu() != nullptr; }, "the text's menu up")
      .Click([&] { return EntryOf(command); })
      .WaitFor(
          [&] {
            dialog = dynamic_cast<TppFormatDialog*>(Screen->ActiveForm());
            return dialog && dialog->FormState().Contains(fsModal) && OnScreen(dialog);
          },
          "the format dialog up")
      .Click([&] { return RowPoint(dialog->lbxDisplayFormats, 1); })
      .WaitFor([&] { return dialog->edtDisplayFormat->Text() == format; }, "the clicked format in the edit")
      .Click([&] { return ScreenPointOf(dialog->btnOK); })
      .WaitFor([&] { return text_->GetDisplayFormat() == format; }, "the text's format taken");
  const bool ran = steps.Run();
  // A failed step can leave the dialog modal, so it is ended here. The pointer is used only while
  // the dialog is still the active form.
  if (!ran && dialog && Screen->ActiveForm() == dialog) dialog->SetModalResult(mrAbort);
  ASSERT_TRUE(ran);
  EXPECT_EQ(text_->GetDisplayFormat(), format);
}

}  // namespace displayformatrealtest
