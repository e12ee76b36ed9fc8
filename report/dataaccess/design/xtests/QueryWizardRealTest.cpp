// The query wizard on a real X display, driven by the real pointer: a click picks a table and
// the select button chooses it, Next and Finish run the pages, and the view takes the query. A
// second case shows the five page pictures side by side and saves the screen to a temporary
// folder for a person to look at.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <QtWidgets/QAbstractScrollArea>

#include <filesystem>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Form.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/design/QueryWizard.h"
#include "report/dataaccess/design/QueryWizardDialog.h"
#include "report/dataaccess/design/QueryWizardPictures.h"
#include "report/dataaccess/tests/ShopReport.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace query_wizard_real_test {

using namespace RealInput;

// The middle of a line of a list box, on the screen.
QPoint LinePoint(TListBox* aList, int aLine) {
  // The item's rectangle is relative to the list's viewport, so the point is taken there and then
  // mapped to the screen. It lies 20 pixels in from the left edge and halfway down the line: a
  // line from 16 to 32 gives y = 24.
  const TRect r = aList->ItemRect(aLine);
  auto* area = qobject_cast<QAbstractScrollArea*>(aList->Widget());
  return area->viewport()->mapToGlobal(QPoint(r.Left + 20, (r.Top + r.Bottom) / 2));
}

QPoint CustomerLine(TdaWizardTablePage* aPage) {
  // The line is looked up by its text when the click is due, so the click follows the table
  // wherever the list puts it.
  return LinePoint(aPage->AvailableList(), aPage->AvailableList()->Items()->IndexOf("customer"));
}

// The host form's button runs the wizard on a new view.
struct TRunner : TObject {
  // Both pointers are borrowed from the fixture and must be set before the button is clicked.
  TdaQueryWizard* wizard = nullptr;
  TdaDataView* view = nullptr;
  bool finished = false;
  // Answers the wizard's request for a view through the reference parameter, with the view the
  // test later inspects.
  void GiveView(TObject*, TdaDataView*& aView) { aView = view; }
  // `finished` keeps its false until Execute returns, so it shows both that the run ended and how.
  void Run(TObject*) { finished = wizard->Execute(); }
};

class QueryWizardRealTest : public RealInputTest, public ShopReport {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    // A skip in the base SetUp only leaves that function, so it is checked again here before
    // anything is built on the report.
    if (IsSkipped()) return;
    view = new TdaADSQueryDataView(form.get());
    view->SetParent(module);
    view->SetReport(report);
    // The settings are filled in completely before the wizard is given them.
    settings.SetSessionType("ADSSession");
    settings.SetDatabaseName("Shop");
    settings.SetDatabaseType(dtADS);
    settings.SetSQLType(sqSQL2);
    wizard->SetDataSettings(&settings);
    runner.wizard = wizard.get();
    runner.view = view;
    wizard->OnGetDataView = TdaGetDataViewEvent(&runner, &TRunner::GiveView);
    host->SetBounds(20, 20, 200, 100);
    host->SetCaption("Data");
    button->OnClick = TNotifyEvent(&runner, &TRunner::Run);
  }
  // True once the wizard can take a click: the dialog exists, is modal, and its Next button is on
  // screen. The null test comes first because there is no dialog before the run or after it.
  bool WizardUp() const {
    TdaQueryWizardDialog* d = wizard->Dialog();
    return d && d->FormState().Contains(fsModal) && OnScreen(d->btnNext);
  }

  TPrivateSettingsStorage storage{"query-wizard-xtest"};
  TdaADSQueryDataView* view = nullptr;
  // Declared ahead of the wizard that is given its address, so it is destroyed after it.
  TppDataSettings settings{nullptr};
  std::unique_ptr<TdaQueryWizard> wizard = std::make_unique<TdaQueryWizard>(nullptr);
  TRunner runner;
  std::unique_ptr<TForm> host{NewForm<TForm>(nullptr)};
  // Its initializer uses `host`, which must therefore stay declared above it.
  TButton* button = Place<TButton>(host.get(), Rect(20, 20, 140, 50));
};

TEST_F(QueryWizardRealTest, APickedTableIsChosenByItsButtonAndFinishHandsTheQueryToTheView) {
  ASSERT_TRUE(ShowActive(host.get()));
  // Filled in by the Do step once the dialog exists; only later steps may use it.
  TdaWizardTablePage* tables = nullptr;
  TSequence steps;
  // Targets are passed as lambdas because the dialog and its pages do not exist while the chain is
  // being built. Each wait holds back the next click until the previous one has taken effect.
  steps.Click([&] { return ScreenPointOf(button); })
      .WaitFor([&] { return WizardUp(); }, "the wizard up")
      .Do([&] {
        tables = wizard->Dialog()->FindPage<TdaWizardTablePage>();
        // Finish starts hidden, which gives the later wait for it a meaning: choosing the table is
        // what brings it up.
        EXPECT_FALSE(wizard->Dialog()->btnFinish->Visible());
      })
      .WaitFor([&] { return OnScreen(tables->AvailableList()); }, "the tables")
      .Click([&] { return CustomerLine(tables); })
      .WaitFor([&] { return tables->AvailableList()->Selected(0); }, "customer picked")
      .Click([&] { return ScreenPointOf(tables->SelectOneButton()); })
      .WaitFor([&] { return wizard->Dialog()->btnFinish->Visible(); }, "Finish offered")
      .Click([&] { return ScreenPointOf(wizard->Dialog()->btnNext); })
      .WaitFor([&] { return dynamic_cast<TdaWizardFieldPage*>(wizard->Dialog()->CurrentPage()) != nullptr; },
               "the fields page")
      .Click([&] { return ScreenPointOf(wizard->Dialog()->btnFinish); })
      .WaitFor([&] { return wizard->Dialog() == nullptr; }, "the wizard closed");
  // Stops here on failure, since the checks below read what a completed run leaves in the view.
  ASSERT_TRUE(steps.Run());
  EXPECT_TRUE(runner.finished);
  ASSERT_EQ(view->SQL()->SelectedTableCount(), 1);
  // No step clicks a field, so the four come from the page's own default.
  EXPECT_EQ(view->SQL()->SelectFieldCount(), 4) << "\"All Fields\" on the first visit";
  EXPECT_EQ(view->SQL()->DataPipelineName(), "customer");
}

TEST_F(QueryWizardRealTest, APictureOfTheFivePagePictures) {
  const TClass pictures[] = {TdaSelectTablesBitmap::StaticClass(), TdaSelectFieldsBitmap::StaticClass(),
                             TdaGroupFieldsBitmap::StaticClass(), TdaSearchCriteriaBitmap::StaticClass(),
                             TdaSortFieldsBitmap::StaticClass()};
  std::unique_ptr<TForm> shelf{NewForm<TForm>(nullptr)};
  // Each picture takes 160 pixels plus a gap of 8, after a left margin of 4: the left edges are 4,
  // 172, 340, 508 and 676, and the last picture ends at 836 of 844.
  shelf->SetBounds(10, 10, 4 + 5 * 168, 120);
  shelf->SetCaption("Query wizard pictures");
  Integer left = 4;
  for (TClass picture : pictures) {
    auto* image = new TImage(shelf.get());
    image->SetParent(shelf.get());
    image->SetBounds(left, 8, 160, 80);
    TppMetaBitmap::AssignToBitmap(picture, image->Picture()->Bitmap());
    left += 168;
  }
  ASSERT_TRUE(ShowActive(shelf.get()));
  // In this run's own folder: a picture found there is this run's.
  const std::filesystem::path picture = std::filesystem::path(ScreenPictureFolder()) / "query-wizard-pictures.png";
  ASSERT_FALSE(std::filesystem::exists(picture));
  SaveScreenPicture(picture.string());
  // Read back from disk, because a null image reveals a file that is missing or cannot be decoded.
  const QImage saved(QString::fromStdString(picture.string()));
  ASSERT_FALSE(saved.isNull()) << picture;
  // The picture is of the whole screen, so it must be at least as large as the shelf. What it
  // shows is left to the person looking.
  EXPECT_GE(saved.width(), shelf->Width());
  EXPECT_GE(saved.height(), shelf->Height());
  std::printf("The five pictures: %s\n", picture.c_str());
}

}  // namespace query_wizard_real_test
