// File > New in the designer window under the real pointer: the New items gallery opens, a
// double-click on "Label Templates" runs the label wizard, and OK on the stock chosen in it turns
// the window's report into a label layout that its saved layout keeps.
#include <gtest/gtest.h>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/Streams.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/xtests/DesignerRealBench.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/wizards/LabelTemplateWizard.h"
#include "report/designer/wizards/NewDialog.h"
#include "report/designer/xtests/MenuClicks.h"
#include "report/engine/Band.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

using namespace RealInput;
using namespace menuclicks;

template <class T>
T* ShownModal() {
  auto* form = dynamic_cast<T*>(Screen->ActiveForm());
  return form && form->FormState().Contains(fsModal) && OnScreen(form) ? form : nullptr;
}

// The No button of the shown box that asks to save a changed layout; null while none shows.
QAbstractButton* SavePromptNo() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->isVisible() || !box->text().startsWith(QStringLiteral("Save changes to "))) return nullptr;
  for (QAbstractButton* button : box->buttons())
    if (button->property("kovarResult").toInt() == mrNo) return button;
  return nullptr;
}

// The centre of the gallery's row with the caption, as the list's own view places it.
QPoint GalleryRow(TListView* aList, const String& aCaption) {
  auto* view = qobject_cast<QAbstractItemView*>(aList->Widget());
  for (int i = 0; view && i < aList->Items()->Count(); ++i)
    if (aList->Items()->Item(i)->Caption() == aCaption) {
      const QRect r = view->visualRect(view->model()->index(i, 0));
      return view->viewport()->mapToGlobal(QPoint(r.left() + 12, r.center().y()));
    }
  return QPoint(-1, -1);
}

class DesignerFileNewRealTest : public DesignerWindowRealBench {
 protected:
  DesignerFileNewRealTest() : DesignerWindowRealBench("kovar-designerfilenewreal") {}

  void SetUp() override {
    DesignerWindowRealBench::SetUp();
    if (IsSkipped()) return;
    MakeWindow();
  }
};

TEST_F(DesignerFileNewRealTest, LabelTemplatesFromFileNewMakeThreeColumnsOfOneInchLabels) {
  ASSERT_TRUE(ShowActive(window_.get()));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(window_->Workspace()); }));
  TMenuItem* fileNew = window_->MenuItemNamed("mniFileNew");
  ASSERT_NE(fileNew, nullptr);
  TppNewDialog* gallery = nullptr;
  TppLabelTemplateWizardDialog* wizard = nullptr;
  const String stock = "5160 - Address";
  ASSERT_TRUE(TSequence()
                  .Click(MenuBarEntry(window_.get(), window_->mniFile))
                  .WaitFor([&] { return MenuShows(fileNew); }, "the File menu open")
                  .Click(ShownMenuEntry(fileNew))
                  .WaitFor([&] { return (gallery = ShownModal<TppNewDialog>()) != nullptr; }, "the New items gallery up")
                  .Do([] { WaitOutDoubleClickTime(); })
                  .Click([&] { return GalleryRow(gallery->lvwWizards, "Label Templates"); })
                  .Click([&] { return GalleryRow(gallery->lvwWizards, "Label Templates"); })
                  // The window's layout is unsaved: replacing it asks to save it first; No goes on.
                  .WaitFor([&] { return SavePromptNo() != nullptr || ShownModal<TppLabelTemplateWizardDialog>(); },
                           "the save prompt or the label wizard up")
                  .Do([&] {
                    if (QAbstractButton* no = SavePromptNo()) {
                      EXPECT_TRUE(Click(no->mapToGlobal(no->rect().center())));
                    }
                  })
                  .WaitFor([&] { return (wizard = ShownModal<TppLabelTemplateWizardDialog>()) != nullptr; },
                           "the label wizard up")
                  .WaitFor([&] { return wizard->lbxLabels->Items()->IndexOf(stock) >= 0; }, "the stock listed")
                  .Click([&] {
                    TListBox* labels = wizard->lbxLabels;
                    const TRect row = labels->ItemRect(labels->Items()->IndexOf(stock));
                    return ScreenPointOf(labels, row.Left + 20, (row.Top + row.Bottom) / 2);
                  })
                  .WaitFor([&] { return wizard->lblHeightValue->Caption() == "1\""; }, "the stock's values shown")
                  .Click([&] { return ScreenPointOf(wizard->btnOK); })
                  .WaitFor([&] { return ShownModal<TppLabelTemplateWizardDialog>() == nullptr; }, "the wizard closed")
                  .Run());
  EXPECT_EQ(report_->Columns(), 3);
  // A detail band an inch high, in three columns, on the page of the stock.
  TppBand* detail = report_->GetDetailBand();
  ASSERT_NE(detail, nullptr);
  EXPECT_NEAR(detail->GetHeight(), 1, 0.001);
  ASSERT_NE(detail->DesignPanel(), nullptr);
  EXPECT_TRUE(detail->DesignPanel()->Visible());
  EXPECT_EQ(window_->CurrentReport(), report_);

  // The saved layout loaded into a fresh report has the same page and columns.
  TMemoryStream stream;
  report_->Template()->SaveToStream(stream);
  TForm copyOwner(nullptr);
  auto* copy = new TppReport(&copyOwner);
  stream.SetPosition(0);
  copy->Template()->LoadFromStream(stream);
  EXPECT_EQ(copy->Columns(), 3);
  EXPECT_EQ(copy->ColumnPositions()->Text(), report_->ColumnPositions()->Text());
  EXPECT_EQ(copy->PrinterSetup()->GetPaperWidth(), report_->PrinterSetup()->GetPaperWidth());
  EXPECT_EQ(copy->PrinterSetup()->GetPaperHeight(), report_->PrinterSetup()->GetPaperHeight());
  ASSERT_NE(copy->GetDetailBand(), nullptr);
  EXPECT_EQ(copy->GetDetailBand()->mmHeight(), detail->mmHeight());
}

}  // namespace
