// File > New on a real display: the New items gallery lists the registered report wizards with
// their pictures, and the one chosen with the real pointer runs. A picture
// of the gallery (new-items.png) goes to the folder KOVAR_SCREENSHOTS names, else to a
// temporary folder of the run's own.
#include <gtest/gtest.h>

#include <QtWidgets/QAbstractItemView>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/gui/Button.h"
#include "platform/gui/Form.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/wizards/NewDialog.h"
#include "report/designer/wizards/NewReportChoice.h"
#include "report/designer/wizards/ReportWizard.h"
#include "report/designer/wizards/ReportWizardDialog.h"
#include "report/engine/Report.h"

namespace newitemsrealtest {

using namespace RealInput;

// A window with a New button standing in for the designer's File > New: the gallery, then the
// chosen wizard run as the window runs it.
struct TNewAsker : TObject {
  std::unique_ptr<TForm> Form;
  TButton* NewButton = nullptr;
  TppReport* Report = nullptr;
  TppWizardClass Chosen = nullptr;
  bool Ran = false;

  TNewAsker() {
    Form.reset(NewForm<TForm>(nullptr));
    Form->SetBounds(40, 40, 300, 160);
    Form->SetCaption("Designer");
    NewButton = Place<TButton>(Form.get(), TRect{20, 20, 120, 45});
    NewButton->SetCaption("New...");
    NewButton->OnClick = TNotifyEvent(this, &TNewAsker::New);
    Report = new TppReport(Form.get());
  }
  void New(TObject*) {
    Chosen = ppChooseNewReportWizard(Form.get(), Report, 0);
    if (!Chosen) return;
    std::unique_ptr<TppWizard> wizard(Chosen->Create(nullptr));
    wizard->Execute();
    Ran = true;
  }
};

template <class T>
T* ActiveFormAs() {
  auto* form = dynamic_cast<T*>(Screen->ActiveForm());
  return form && form->FormState().Contains(fsModal) && OnScreen(form) ? form : nullptr;
}

// The centre of a list item's row on the screen, as the list's own view places it.
QPoint ItemPoint(TListView* aList, int aIndex) {
  auto* view = qobject_cast<QAbstractItemView*>(aList->Widget());
  if (!view) return QPoint(-1, -1);
  const QRect r = view->visualRect(view->model()->index(aIndex, 0));
  return view->viewport()->mapToGlobal(QPoint(r.left() + 12, r.center().y()));
}

TObject* Entry(TppWizardClass aClass) { return const_cast<TppWizardClassInfo*>(aClass); }

std::filesystem::path PictureFolder() {
  if (const char* folder = std::getenv("KOVAR_SCREENSHOTS"); folder && *folder) return folder;
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kovar-new-items-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

class NewItemsRealTest : public RealInputTest {
 protected:
  // Clicks New and waits for the gallery; the steps the test adds follow; any form left open
  // by a failed step is ended.
  bool RunFromNew(const std::function<void(TSequence&)>& aSteps) {
    TSequence steps;
    steps.Click([&] { return ScreenPointOf(asker.NewButton); })
        .WaitFor([&] { return (gallery = ActiveFormAs<TppNewDialog>()) != nullptr; }, "the New items gallery up");
    aSteps(steps);
    TppReportWizardDialog* wizardDialog = nullptr;
    steps.WaitFor([&] { return (wizardDialog = ActiveFormAs<TppReportWizardDialog>()) != nullptr; },
                  "the report wizard's dialog up")
        .Click([&] { return ScreenPointOf(wizardDialog->btnCancel); })
        .WaitFor([&] { return asker.Ran; }, "the wizard's run ended");
    const bool ran = steps.Run();
    if (!ran)
      for (TCustomForm* open : {static_cast<TCustomForm*>(ActiveFormAs<TppReportWizardDialog>()),
                                static_cast<TCustomForm*>(ActiveFormAs<TppNewDialog>())})
        if (open) open->SetModalResult(mrAbort);
    return ran;
  }
  TSequence::PointSource Item(int aIndex) {
    return [this, aIndex] { return ItemPoint(gallery->lvwWizards, aIndex); };
  }
  // The row captioned aCaption, wherever the registrations put it.
  TSequence::PointSource Item(const char* aCaption) {
    return [this, aCaption] {
      TListView* list = gallery->lvwWizards;
      for (int i = 0; i < list->Items()->Count(); ++i)
        if (list->Items()->Item(i)->Caption() == aCaption) return ItemPoint(list, i);
      ADD_FAILURE() << "no row " << aCaption;
      return QPoint();
    };
  }

  TNewAsker asker;
  TppNewDialog* gallery = nullptr;
};

// The registered report wizards with their pictures, the report wizard first; a click on a
// row chooses it and OK runs it.
TEST_F(NewItemsRealTest, FileNewShowsTheReportWizardsAndOKRunsTheOneClicked) {
  ASSERT_TRUE(ShowActive(asker.Form.get()));
  const bool ran = RunFromNew([&](TSequence& steps) {
    steps
        .Do([&] {
          TListView* list = gallery->lvwWizards;
          EXPECT_EQ(gallery->Caption(), "New Items");
          ASSERT_GE(list->Items()->Count(), 2);
          EXPECT_EQ(list->Items()->Item(0)->Caption(), "Report Wizard");
          EXPECT_EQ(gallery->imlWizards->Count(), list->Items()->Count()) << "one picture per wizard";
          SaveScreenPicture((PictureFolder() / "new-items.png").string());
        })
        .Click(Item("Report"))
        .WaitFor([&] { return gallery->GetSelection() == Entry(ppWizardClass<TppBlankReportWizard>()); },
                 "the clicked row chosen")
        .Do([] { WaitOutDoubleClickTime(); })
        .Click(Item(0))
        .WaitFor([&] { return gallery->GetSelection() == Entry(ppWizardClass<TppReportWizard>()); },
                 "the report wizard chosen")
        .Click([&] { return ScreenPointOf(gallery->btnOK); });
  });
  ASSERT_TRUE(ran);
  EXPECT_EQ(asker.Chosen, ppWizardClass<TppReportWizard>());
}

// Two quick real clicks on a row are the list's double click, which chooses the row and closes
// the gallery as OK does.
TEST_F(NewItemsRealTest, ADoubleClickOnReportWizardRunsIt) {
  ASSERT_TRUE(ShowActive(asker.Form.get()));
  ASSERT_TRUE(RunFromNew([&](TSequence& steps) { steps.Click(Item(0)).Click(Item(0)); }));
  EXPECT_EQ(asker.Chosen, ppWizardClass<TppReportWizard>());
}

}  // namespace newitemsrealtest
