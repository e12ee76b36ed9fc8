// The Configure Crosstab dialog on a real X display: opened from the crosstab's menu, a crosstab
// built with the real pointer (fields dragged from the field list onto the diagram, the calc
// type chosen from the format bar's drop-down list) and taken with the Enter key.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <functional>
#include <memory>

#include "platform/gui/ComboBox.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/design/CrossTabControl.h"
#include "report/crosstab/design/CrossTabDesigner.h"
#include "report/crosstab/design/CrossTabDesignerForm.h"
#include "report/crosstab/design/CrossTabFormatBar.h"
#include "report/crosstab/design/CrossTabDesignStartup.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/tests/SalesCrossTab.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/engine/PopupMenu.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

using namespace RealInput;

class CrossTabDesignerRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    InitializeCrossTabDesignLibrary();
    started_ = true;
    owner_ = std::make_unique<TComponent>(nullptr);
    sales_ = new TppRowsPipeline(owner_.get());
    UseSales(sales_, FourSales());
    crossTab_ = new TppCrossTab(owner_.get());
    crossTab_->SetDataPipeline(sales_);
    crossTab_->SetModified(false);
  }
  void TearDown() override {
    owner_.reset();
    if (started_) FinalizeCrossTabDesignLibrary();
    RealInputTest::TearDown();
  }

  TppCrossTabDesignerForm* Dialog() const { return dynamic_cast<TppCrossTabDesignerForm*>(Screen->ActiveForm()); }
  TppCrossTabDesigner* Panel() const { return Dialog()->Designer(); }
  TppCrossTab* Working() const { return Panel()->CrossTab(); }
  // The middle of an element of the diagram, on the screen.
  QPoint ElementPoint(const TppElement* e) const {
    return ScreenPointOf(Panel()->Diagram()->PaintBox(), e->Left + e->Width / 2, e->Top + e->Height / 2);
  }
  // The middle of the field list's row for a field, on the screen.
  QPoint FieldPoint(const String& aAlias) const {
    TppReportListView* list = Panel()->FieldList();
    for (int i = 0; i < list->Items()->Count(); ++i)
      if (list->Items()->Item(i)->Caption() == aAlias) {
        const TRect r = list->Items()->Item(i)->DisplayRect(drBounds);
        return ScreenPointOf(list, r.Left + 12, (r.Top + r.Bottom) / 2);
      }
    ADD_FAILURE() << "no field " << aAlias << " in the list";
    return QPoint();
  }
  // A field pressed in the list, carried in a few steps and let go over an element of the diagram.
  void Drag(TSequence& steps, const char* aAlias, std::function<const TppElement*()> aTarget) {
    auto from = std::make_shared<QPoint>();
    steps.Do([this, from, aAlias] { *from = FieldPoint(aAlias); })
        .MoveTo([from] { return *from; })
        .Press()
        .MoveTo([from] { return *from + QPoint(12, 0); })
        .MoveTo([this, aTarget] { return ElementPoint(aTarget()); })
        .MoveTo([this, aTarget] { return ElementPoint(aTarget()) + QPoint(1, 1); })
        .Release();
  }

  TPrivateSettingsStorage settings_{"crosstab-designer-xtest"};
  bool started_ = false;
  std::unique_ptr<TComponent> owner_;
  TppRowsPipeline* sales_ = nullptr;
  TppCrossTab* crossTab_ = nullptr;
};

TEST_F(CrossTabDesignerRealTest, ARowAndAValueDraggedOntoTheDiagramWithTheirCalcTypeAreTakenWithEnter) {
  std::unique_ptr<TppPopupMenu> menu(crossTab_->CreatePopupMenu());
  crossTab_->UpdatePopupMenu(menu.get());
  TMenuItem* configure = menu->ItemByName("Configure");
  ASSERT_NE(configure, nullptr);
  ASSERT_TRUE(configure->Visible());
  QComboBox* combo = nullptr;
  QAbstractItemView* items = nullptr;
  bool sawDialog = false;
  TSequence steps;
  // The item's click runs the dialog's modal loop: from the event loop, so the steps go on in it.
  steps.Do([&] { QTimer::singleShot(0, [&] { configure->Click(); }); })
      .WaitFor([&] { return Dialog() && Dialog()->FormState().Contains(fsModal) && OnScreen(Panel()->FieldList()); },
               "the Configure Crosstab dialog")
      .Do([&] { sawDialog = Dialog()->Caption() == "Configure Crosstab"; });
  Drag(steps, "CITY", [this] { return Panel()->Diagram()->NewRow(); });
  steps.WaitFor([&] { return Working()->RowDefCount() == 1; }, "CITY a row");
  Drag(steps, "Q", [this] { return Panel()->Diagram()->NewValue(); });
  steps.WaitFor([&] { return Working()->ValueDefCount() == 1; }, "Q a value")
      // The value's caption selected, the calc type is chosen from the bar's list.
      .Click([&] { return ElementPoint(Working()->ValueDefs(0)->CaptionDef()); })
      .WaitFor([&] { return Panel()->FormatBar()->CalcTypeComboBox()->Enabled(); }, "the calc type enabled")
      .Do([&] { combo = qobject_cast<QComboBox*>(Panel()->FormatBar()->CalcTypeComboBox()->Widget()); })
      // The box takes typing: its arrow opens the list.
      .Click([&] {
        TComboBox* box = Panel()->FormatBar()->CalcTypeComboBox();
        return ScreenPointOf(box, box->Width() - 8, box->Height() / 2);
      })
      .WaitFor(
          [&] {
            items = combo ? combo->view() : nullptr;
            return items && items->isVisible();
          },
          "the calc type list open")
      .Click([&] {
        const QRect row = items->visualRect(items->model()->index(4, 0));
        return items->viewport()->mapToGlobal(QPoint(items->viewport()->width() / 2, row.center().y()));
      })
      .WaitFor([&] { return !items->isVisible() && Working()->ValueDefs(0)->CalcType() == dcAverage; },
               "Average chosen")
      .PressKey(VK_RETURN)
      .WaitFor([&] { return Dialog() == nullptr; }, "the dialog closed");
  ASSERT_TRUE(steps.Run());
  EXPECT_TRUE(sawDialog) << "the dialog's caption";
  ASSERT_EQ(crossTab_->RowDefCount(), 1);
  EXPECT_EQ(crossTab_->RowDefs(0)->FieldAlias(), "CITY");
  ASSERT_EQ(crossTab_->ValueDefCount(), 1);
  EXPECT_EQ(crossTab_->ValueDefs(0)->FieldAlias(), "Q");
  EXPECT_EQ(crossTab_->ValueDefs(0)->CalcType(), dcAverage);
  EXPECT_EQ(crossTab_->ColumnDefCount(), 0);
}

}  // namespace
