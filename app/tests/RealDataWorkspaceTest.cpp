// The journal's data workspace on a real X display with a window manager, driven by the real
// pointer from the start-up form: Button4, Designer, the Data tab, File > New from the menu bar,
// the query wizard over the company's EMPLOYEE table, the new view's window with its fields, and
// its Preview tool opening the program's preview, which Escape closes. The ordinary run skips it.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/FormSH.h"
#include "app/ProgramStartup.h"
#include "app/QRJNDia.h"
#include "app/tests/PreviewPageTexts.h"
#include "app/tests/SampleFolders.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ListView.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Screen.h"
#include "platform/gui/tests/RealDisplaySupport.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/DataView.h"
#include "report/dataaccess/design/DataManager.h"
#include "report/dataaccess/design/DataViewToolWin.h"
#include "report/dataaccess/design/QueryWizardDialog.h"
#include "report/dataaccess/design/QueryWizardPages.h"
#include "report/designer/window/Designer.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/wizards/NewDialog.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/engine/Report.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Page.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/preview/PrintPreview.h"
#include "report/preview/Viewer.h"

namespace real_data_workspace {

using namespace RealDisplay;

QString Plain(QString aText) { return aText.remove('&').remove("...").trimmed(); }

// The menu bar entry or the open menu's item of that caption, on the screen; none when absent.
std::optional<QPoint> MenuBarPoint(QWidget* aWindow, const QString& aCaption) {
  auto* bar = aWindow->findChild<QMenuBar*>();
  if (!bar) return std::nullopt;
  for (QAction* action : bar->actions())
    if (Plain(action->text()) == aCaption) return bar->mapToGlobal(bar->actionGeometry(action).center());
  return std::nullopt;
}

std::optional<QPoint> OpenMenuPoint(const QString& aCaption) {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return std::nullopt;
  for (QAction* action : menu->actions())
    if (Plain(action->text()) == aCaption && action->isVisible()) return menu->mapToGlobal(menu->actionGeometry(action).center());
  return std::nullopt;
}

QPoint TabCentre(TPageControl* aPages, TTabSheet* aSheet) {
  const TRect tab = aPages->TabRect(aSheet->PageIndex());
  return aPages->Widget()->mapToGlobal(QPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
}

QPoint LinePoint(TListBox* aList, int aLine) {
  const TRect r = aList->ItemRect(aLine);
  auto* area = qobject_cast<QAbstractScrollArea*>(aList->Widget());
  return area->viewport()->mapToGlobal(QPoint(r.Left + 20, (r.Top + r.Bottom) / 2));
}

// The middle of a control, windowed or not, on the screen.
QPoint MiddleOf(TControl* aControl) {
  const TPoint screen = aControl->ClientToScreen(Point(aControl->ClientWidth() / 2, aControl->ClientHeight() / 2));
  return {screen.X, screen.Y};
}

class PayrollRealStoryTest : public SampleFoldersSuite {
 protected:
  static void SetUpTestSuite() {
    SampleFoldersSuite::SetUpTestSuite();
    StartPayrollProgram();
  }
  static void TearDownTestSuite() {
    StopPayrollProgram();
    SampleFoldersSuite::TearDownTestSuite();
  }
};

TEST_F(PayrollRealStoryTest, FromTheStartFormTheQueryWizardMakesAViewWhosePreviewToolOpensTheProgramsPreview) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  FormatSettingsScope formats;
  TPrivateSettingsStorage settings("kovar-real-data-workspace");
  const std::string folder = folders->WithTables(
      "real-data-workspace", {{"GLPARA", "CODE,ID,KEY,DESC,PARAMETER,FLAG\nGEP,1,ID,Export layout code,GEPLAY,\n"}});
  RegisterFormSH();
  std::unique_ptr<TFormSH> start(NewForm<TFormSH>(nullptr));
  start->Edit1->SetText(folder);
  start->Show();
  ASSERT_TRUE(WaitUntil([&] { return Framed(start->Widget()); }));

  bool newShown = false, wizardShown = false, previewShown = false;
  StepsWhen dialogSteps([] { return QRJNDia && Framed(QRJNDia->Widget()); }, [&] {
    TQRJNDia* dialog = QRJNDia;
    EndsModal ends(dialog);
    TppDesignerWindow* designer = nullptr;
    StepsWhen designerSteps(
        [&] {
          designer = dialog->ppDesigner1->DesignerWindow();
          return designer && RunsModal(designer);
        },
        [&] {
          EndsModal endsDesigner(designer);
          TdaDataManager* page = nullptr;
          for (int i = 0; i < designer->Pages().Count() && !page; ++i)
            page = dynamic_cast<TdaDataManager*>(designer->Pages().Pages(i));
          ASSERT_NE(page, nullptr) << "the designer has its Data page";
          ASSERT_TRUE(Click(TabCentre(designer->pgcDesigner, page->TabSheet())));
          ASSERT_TRUE(WaitUntil([&] { return designer->pgcDesigner->ActivePage() == page->TabSheet(); }))
              << "the Data page";

          // The New dialog: the query wizard chosen in its gallery, OK with the pointer.
          StepsWhen newSteps([] { return Screen && dynamic_cast<TppNewDialog*>(Screen->ActiveForm()) &&
                                         RunsModal(Screen->ActiveForm()); },
                             [&] {
                               auto* gallery = dynamic_cast<TppNewDialog*>(Screen->ActiveForm());
                               ASSERT_NE(gallery, nullptr) << "the New dialog";
                               EndsModal endsNew(gallery);
                               newShown = true;
                               gallery->pgcNew->SetActivePage(gallery->tshWizards);
                               for (int i = 0; i < gallery->lvwWizards->Items()->Count(); ++i)
                                 if (gallery->lvwWizards->Items()->Item(i)->Caption() == "Query Wizard")
                                   gallery->lvwWizards->SetSelected(gallery->lvwWizards->Items()->Item(i));
                               ASSERT_TRUE(WaitUntil([&] {
                                 return gallery->lvwWizards->Selected() && gallery->btnOK->Enabled() &&
                                        Exposed(gallery->btnOK->Widget());
                               })) << "the query wizard chosen";
                               // Once the page change has settled, a click reaches the button.
                               WaitUntil([] { return false; }, 150);
                               ASSERT_TRUE(Click(CentreOf(gallery->btnOK->Widget())));
                               EXPECT_TRUE(WaitUntil([&] { return gallery->ModalResult() != mrNone; }));
                             });
          // The wizard: EMPLOYEE picked and chosen with its button, Finish.
          StepsWhen wizardSteps(
              [] { return Screen && dynamic_cast<TdaQueryWizardDialog*>(Screen->ActiveForm()) &&
                          RunsModal(Screen->ActiveForm()); },
              [&] {
                auto* wizard = dynamic_cast<TdaQueryWizardDialog*>(Screen->ActiveForm());
                ASSERT_NE(wizard, nullptr) << "the query wizard";
                EndsModal endsWizard(wizard);
                wizardShown = true;
                auto* tables = dynamic_cast<TdaWizardTablePage*>(wizard->CurrentPage());
                ASSERT_NE(tables, nullptr);
                TListBox* available = tables->AvailableList();
                const int line = available->Items()->IndexOf("EMPLOYEE");
                ASSERT_GE(line, 0) << "the company's tables are offered";
                ASSERT_TRUE(Click(LinePoint(available, line)));
                ASSERT_TRUE(WaitUntil([&] { return available->Selected(line); })) << "EMPLOYEE picked";
                ASSERT_TRUE(Click(MiddleOf(tables->SelectOneButton())));
                ASSERT_TRUE(WaitUntil([&] { return wizard->btnFinish->Visible(); })) << "Finish offered";
                ASSERT_TRUE(Click(CentreOf(wizard->btnFinish->Widget())));
                EXPECT_TRUE(WaitUntil([&] { return wizard->ModalResult() != mrNone; })) << "Finish closed the wizard";
              });
          const std::optional<QPoint> file = MenuBarPoint(designer->Widget(), "File");
          ASSERT_TRUE(file) << "the File menu";
          ASSERT_TRUE(Click(*file));
          ASSERT_TRUE(WaitUntil([] { return OpenMenuPoint("New").has_value(); })) << "File > New offered";
          ASSERT_TRUE(Click(*OpenMenuPoint("New")));
          TdaDataModule* module = nullptr;
          ASSERT_TRUE(WaitUntil([&] {
            module = TdaDataModule::FindDataModule(dialog->ppReportJournal);
            return newSteps.Ran() && wizardSteps.Ran() && module && module->DataViewCount() == 1 &&
                   page->GetWindowForDataView(module->GetDataView(0));
          })) << "the view's window on the Data page";
          TdaDataViewToolWin* window = page->GetWindowForDataView(module->GetDataView(0));
          ASSERT_TRUE(WaitUntil([&] { return window->FieldList()->Items()->Count() > 10; })) << "EMPLOYEE's fields listed";

          // The view's Preview tool: the program's preview on page 1 with the company's rows;
          // Escape closes it and the designer is back. The preview makes its page while showing,
          // handling messages as it goes: steps that ran in there would wait on a page that
          // cannot go on being made beneath them, so they start once the page is made.
          TppPrintPreview* preview = nullptr;
          StepsWhen previewSteps(
              [&] {
                preview = Screen ? dynamic_cast<TppPrintPreview*>(Screen->ActiveForm()) : nullptr;
                return preview && RunsModal(preview) && QApplication::activeWindow() == preview->Widget() &&
                       preview->Viewer() && !preview->Viewer()->IsBusy() && preview->Viewer()->GetAbsolutePageNo() == 1;
              },
              [&] {
                ASSERT_NE(preview, nullptr) << "the preview opened";
                EndsModal endsPreview(preview);
                previewShown = true;
                TppViewer* viewer = preview->Viewer();
                ASSERT_NE(viewer, nullptr);
                EXPECT_FALSE(viewer->IsBusy()) << "still making the page: " << viewer->GetStatus();
                EXPECT_EQ(viewer->GetAbsolutePageNo(), 1) << viewer->GetStatus();
                // The encrypted EMPLOYEE table's first rows, read with the payroll's password:
                // by hand from the sample company.
                for (const char* shown : {"EMP_NO", "EMP_NAME", "SGPS001", "Orla Vintner", "SGPS002", "Tobias Ferrand"})
                  EXPECT_TRUE(PageShows(viewer->GetCurrentPage(), shown)) << shown << " on the page";
                ASSERT_EQ(std::system("xdotool key Escape"), 0);
                EXPECT_TRUE(WaitUntil([&] { return preview->ModalResult() != mrNone; })) << "Escape closed the preview";
              });
          ASSERT_TRUE(Click(MiddleOf(window->ToolbarControls()[0])));
          ASSERT_TRUE(WaitUntil([&] { return previewSteps.Ran() && !dynamic_cast<TppPrintPreview*>(Screen->ActiveForm()); }))
              << "the preview closed";
          EXPECT_TRUE(WaitUntil([&] { return Screen->ActiveForm() == designer; })) << "the designer is active again";

          ASSERT_TRUE(Click(CloseBoxOf(designer->Widget())));
          EXPECT_TRUE(WaitUntil([&] { return designer->ModalResult() != mrNone; })) << "the close box closed it";
        });
    ASSERT_TRUE(Click(CentreOf(dialog->Button1->Widget())));
    ASSERT_TRUE(WaitUntil([&] { return designerSteps.Ran() && !dialog->ppDesigner1->DesignerWindow(); }));
    dialog->SetModalResult(mrCancel);
  });
  ASSERT_TRUE(Click(CentreOf(start->Button4->Widget())));
  ASSERT_TRUE(WaitUntil([&] { return dialogSteps.Ran() && !QRJNDia; }));
  EXPECT_TRUE(newShown) << "the New dialog";
  EXPECT_TRUE(wizardShown) << "the query wizard";
  EXPECT_TRUE(previewShown) << "the view's preview";
}

}  // namespace real_data_workspace
