// The journal's data workspace on a real X display with a window manager, driven by the real
// pointer from the start-up form: Button4, Designer, the Data tab, File > New from the menu bar,
// the query wizard over the company's EMPLOYEE table, the new view's window with its fields, and
// its Preview tool opening the program's preview, under which the designer's Preview tab takes no
// click, and which Escape closes. And on: a GLCOST view linked to the EMPLOYEE view by a dragged
// field, a crosstab from the palette bound to it in the edit toolbar's box and configured in its
// dialog by dragged fields, whose printed sums are the
// database's own GROUP BY; the layout saved with File > Save As, the program stopped and started
// again, and File > Open shows it all as it was. And File > New's crosstab wizard over a GLCOST view,
// whose preview holds the database's sums, rows without a cost centre among them. The ordinary
// run skips them.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/journal/QRJNDia.h"
#include "app/start/FormSH.h"
#include "app/start/ProgramStartup.h"
#include "app/tests/LayoutSavePrompt.h"
#include "app/tests/LedgerCrossTabChecks.h"
#include "app/tests/PreviewPageTexts.h"
#include "app/tests/SampleFolders.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ListView.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Screen.h"
#include "platform/gui/tests/RealDisplaySupport.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/SysUtils.h"
#include "report/crosstab/design/CrossTabControl.h"
#include "report/crosstab/design/CrossTabDesigner.h"
#include "report/crosstab/design/CrossTabDesignerForm.h"
#include "report/crosstab/design/CrossTabWizardDialog.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/DataView.h"
#include "report/dataaccess/design/DataManager.h"
#include "report/dataaccess/design/DataViewToolWin.h"
#include "report/dataaccess/design/QueryWizardDialog.h"
#include "report/dataaccess/design/QueryWizardPages.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/designer/window/DesignGeometry.h"
#include "report/designer/window/Designer.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/wizards/NewDialog.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/engine/Template.h"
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

// The tab clicked until its page shows (ClickUntil: a click the window took before it took
// input is sent again).
void ShowPage(TppDesignerWindow* aWindow, TTabSheet* aSheet, const char* aWhat) {
  const auto shown = [&] { return aWindow->pgcDesigner->ActivePage() == aSheet; };
  if (shown()) return;
  WaitOutDoubleClickTime();
  ASSERT_TRUE(ClickUntil(aWindow->pgcDesigner->Widget(), [&] { return TabCentre(aWindow->pgcDesigner, aSheet); },
                         shown, aWhat));
}

// An item of the designer's menu bar menu, chosen by the pointer.
void ChooseFromMenu(TppDesignerWindow* aWindow, const QString& aMenu, const QString& aItem) {
  const std::optional<QPoint> menu = MenuBarPoint(aWindow->Widget(), aMenu);
  ASSERT_TRUE(menu) << "the " << aMenu.toStdString() << " menu";
  auto* bar = aWindow->Widget()->findChild<QMenuBar*>();
  ASSERT_TRUE(ClickUntil(bar, [&] { return MenuBarPoint(aWindow->Widget(), aMenu).value_or(QPoint()); },
                         [&] { return OpenMenuPoint(aItem).has_value(); }, aItem.toStdString() + " offered"));
  ASSERT_TRUE(ClickMenuItemUntilClosed([&] { return OpenMenuPoint(aItem); }, aItem.toStdString() + " chosen"));
}

// The query wizard's table page: the table's line picked, chosen with the page's button, Finish.
void PickTableAndFinish(TdaQueryWizardDialog* aWizard, TListBox* aAvailable, int aLine, const String& aTable) {
  auto* area = qobject_cast<QAbstractScrollArea*>(aAvailable->Widget());
  ASSERT_TRUE(ClickUntil(area->viewport(), [&] { return LinePoint(aAvailable, aLine); },
                         [&] { return aAvailable->Selected(aLine); }, aTable + " picked"));
  auto* tables = dynamic_cast<TdaWizardTablePage*>(aWizard->CurrentPage());
  ASSERT_NE(tables, nullptr);
  WaitOutDoubleClickTime();
  ASSERT_TRUE(ClickUntil(tables->SelectOneButton(), [&] { return aWizard->btnFinish->Visible(); }, "Finish offered"));
  WaitOutDoubleClickTime();
  EXPECT_TRUE(ClickUntil(aWizard->btnFinish, [&] { return aWizard->ModalResult() != mrNone; }, "Finish closed the wizard"));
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

// The New dialog's gallery: the wizard of that caption chosen, then OK with the pointer.
void ChooseWizard(TppNewDialog* aGallery, const String& aCaption) {
  aGallery->pgcNew->SetActivePage(aGallery->tshWizards);
  for (int i = 0; i < aGallery->lvwWizards->Items()->Count(); ++i)
    if (aGallery->lvwWizards->Items()->Item(i)->Caption() == aCaption)
      aGallery->lvwWizards->SetSelected(aGallery->lvwWizards->Items()->Item(i));
  ASSERT_TRUE(WaitUntil([&] {
    return aGallery->lvwWizards->Selected() && aGallery->btnOK->Enabled() && Exposed(aGallery->btnOK->Widget());
  })) << aCaption << " chosen";
  EXPECT_TRUE(ClickUntil(aGallery->btnOK->Widget(), [&] { return aGallery->ModalResult() != mrNone; }, "OK"));
}

TEST_F(PayrollRealStoryTest, FromTheStartFormTheQueryWizardMakesAViewWhosePreviewToolOpensTheProgramsPreview) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  FormatSettingsScope formats;
  TPrivateSettingsStorage settings("kovar-real-data-workspace");
  const std::string folder = folders->WithTables(
      "real-data-workspace", {{"GLPARA", "CODE,ID,KEY,DESC,PARAMETER,FLAG\nGEP,1,ID,Export layout code,GEPLAY,\n"}});
  std::unique_ptr<TFormSH> start(NewForm<TFormSH>(nullptr));
  start->Edit1->SetText(folder);
  start->Show();
  ASSERT_TRUE(WaitUntil([&] { return Framed(start->Widget()); }));

  bool newShown = false, wizardShown = false, previewShown = false;
  StepsWhen dialogSteps([] { return QRJNDia && Framed(QRJNDia->Widget()); }, [&] {
    TQRJNDia* dialog = QRJNDia;
    EndsModal ends(dialog);
    TppDesignerWindow* designer = nullptr;
    AnswersNoToTheSavePrompt savePrompt;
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
          ShowPage(designer, page->TabSheet(), "the Data page");
          if (::testing::Test::HasFatalFailure()) return;

          // The New dialog: the query wizard chosen in its gallery, OK with the pointer.
          StepsWhen newSteps([] { return Screen && dynamic_cast<TppNewDialog*>(Screen->ActiveForm()) &&
                                         RunsModal(Screen->ActiveForm()); },
                             [&] {
                               auto* gallery = dynamic_cast<TppNewDialog*>(Screen->ActiveForm());
                               ASSERT_NE(gallery, nullptr) << "the New dialog";
                               EndsModal endsNew(gallery);
                               newShown = true;
                               ChooseWizard(gallery, "Query Wizard");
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
                PickTableAndFinish(wizard, available, line, "EMPLOYEE");
              });
          ChooseFromMenu(designer, "File", "New");
          if (::testing::Test::HasFatalFailure()) return;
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
                // The designer's Preview tab, clicked beside the modal preview, does not answer.
                const QPoint tab = TabCentre(designer->pgcDesigner, designer->tshPreview);
                if (FrameOf(preview->Widget()).contains(tab)) {
                  if (preview->WindowState() != wsNormal) preview->SetWindowState(wsNormal);
                  const QRect screen = ScreenGeometry();
                  preview->SetBounds(screen.width() / 2, screen.height() / 2, screen.width() / 2 - 20,
                                     screen.height() / 2 - 40);
                  ASSERT_TRUE(WaitUntil([&] { return !FrameOf(preview->Widget()).contains(tab); }))
                      << "the preview moved off the designer's tabs";
                }
                WaitOutDoubleClickTime();
                ASSERT_TRUE(Click(tab));
                const std::optional<QPoint> pointer = RealInput::PointerIn(designer->pgcDesigner->Widget());
                ASSERT_TRUE(pointer && designer->pgcDesigner->Widget()->rect().contains(*pointer))
                    << "the pointer is on the designer's tabs";
                WaitUntil([] { return false; }, 300);  // time for anything the click set going
                EXPECT_EQ(designer->pgcDesigner->ActivePage(), page->TabSheet())
                    << "the designer's Preview tab answered under the view's modal preview";
                EXPECT_TRUE(RunsModal(preview) && Exposed(preview->Widget())) << "the view's preview was showing";
                // Escape goes to the preview, whichever window the window manager made active.
                if (QApplication::activeWindow() != preview->Widget()) preview->Widget()->activateWindow();
                ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == preview->Widget(); }));
                ASSERT_EQ(std::system("xdotool key Escape"), 0);
                EXPECT_TRUE(WaitUntil([&] { return preview->ModalResult() != mrNone; })) << "Escape closed the preview";
              });
          ASSERT_TRUE(ClickUntil(window->ToolbarControls()[0], [&] { return previewSteps.Ran(); }, "the view's preview"));
          ASSERT_TRUE(WaitUntil([&] { return previewSteps.Ran() && !dynamic_cast<TppPrintPreview*>(Screen->ActiveForm()); }))
              << "the preview closed";
          EXPECT_TRUE(WaitUntil([&] { return Screen->ActiveForm() == designer; })) << "the designer is active again";

          savePrompt.Arm();
          ASSERT_TRUE(Click(CloseBoxOf(designer->Widget())));
          EXPECT_TRUE(WaitUntil([&] { return designer->ModalResult() != mrNone; })) << "the close box closed it";
        });
    ASSERT_TRUE(ClickUntil(dialog->Button1->Widget(), [&] { return designerSteps.Ran(); }, "the designer"));
    ASSERT_TRUE(WaitUntil([&] { return designerSteps.Ran() && !dialog->ppDesigner1->DesignerWindow(); }));
    EXPECT_TRUE(savePrompt.Answered()) << "closing asked to save the layout the new view changed";
    dialog->SetModalResult(mrCancel);
  });
  ASSERT_TRUE(ClickUntil(start->Button4->Widget(), [&] { return dialogSteps.Ran(); }, "the Export Journal dialog"));
  ASSERT_TRUE(WaitUntil([&] { return dialogSteps.Ran() && !QRJNDia; }));
  EXPECT_TRUE(newShown) << "the New dialog";
  EXPECT_TRUE(wizardShown) << "the query wizard";
  EXPECT_TRUE(previewShown) << "the view's preview";
}

// ---- the crosstab story ----

// An xdotool command line, run to its end.
bool Xdotool(const std::string& aArguments) { return std::system(("xdotool " + aArguments).c_str()) == 0; }

std::string At(QPoint aPoint) { return std::to_string(aPoint.x()) + " " + std::to_string(aPoint.y()); }

// A drag by the left button along the points, sent by a command that runs beside the program: a
// drag may run a loop of its own, which must hear the moves and the release while they come.
bool DragAlong(const std::vector<QPoint>& aPoints) {
  std::string line = "mousemove " + At(aPoints.front()) + " mousedown 1";
  for (std::size_t i = 1; i < aPoints.size(); ++i) line += " sleep 0.25 mousemove " + At(aPoints[i]);
  line += " sleep 0.25 mouseup 1";
  const bool sent = std::system(("xdotool " + line + " &").c_str()) == 0;
  SinceLastClick().start();
  return sent;
}

// The palette button of a component class, on whichever toolbar window holds it.
TControl* FindNamed(TWinControl* aParent, const String& aName) {
  for (int i = 0; i < aParent->ControlCount(); ++i) {
    TControl* control = aParent->Controls(i);
    if (control->Name() == aName && control->Visible()) return control;
    if (auto* inner = dynamic_cast<TWinControl*>(control))
      if (TControl* found = FindNamed(inner, aName)) return found;
  }
  return nullptr;
}

TControl* PaletteButton(const String& aClassName) {
  for (int i = 0; Screen && i < Screen->FormCount(); ++i)
    if (TControl* found = FindNamed(Screen->Forms(i), aClassName)) return found;
  return nullptr;
}

// The caption of the toolbar a control stands on, empty when none has one.
String ToolbarCaptionOf(TControl* aControl) {
  for (TWinControl* parent = aControl->Parent(); parent; parent = parent->Parent())
    if (!parent->Caption().empty()) return parent->Caption();
  return String();
}

// The open modal form of that class, framed on the screen; null while none is.
template <class T>
T* ModalFormOf() {
  for (int i = 0; Screen && i < Screen->FormCount(); ++i)
    if (auto* form = dynamic_cast<T*>(Screen->Forms(i)); form && RunsModal(form)) return form;
  return nullptr;
}

// A message box nobody expected fails the story with its text and is closed, so that the story
// goes on to its end instead of waiting under it.
class FailsOnMessageBoxes {
 public:
  FailsOnMessageBoxes() {
    timer_.callOnTimeout([] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          box && box->isVisible() && box != ShownLayoutSavePrompt()) {
        ADD_FAILURE() << "a message box: " << box->text().toStdString();
        box->done(QMessageBox::Cancel);
      }
    });
    timer_.start(100);
  }

 private:
  QTimer timer_;
};

// Closes the open popup menu when the steps driving it stop, passed or failed.
struct ClosesPopup {
  ~ClosesPopup() {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }
};

// The field's row in a view window's list, on the screen, Right pixels into it.
QPoint FieldRowPoint(TdaDataViewToolWin* aWindow, const String& aField, int aRight = 0) {
  TListItem* item = aWindow->GetItemForFieldName(aField);
  if (!item) return {};
  const TRect r = item->DisplayRect(drBounds);
  const TPoint p = aWindow->FieldList()->ClientToScreen(Point(r.Left + 20 + aRight, (r.Top + r.Bottom) / 2));
  return {p.X, p.Y};
}

// The designer of the journal and its Data page, as the steps get them.
struct JournalDesigner {
  TQRJNDia* dialog = nullptr;
  TppDesignerWindow* window = nullptr;
  TdaDataManager* data = nullptr;
  TppReport* Report() const { return dialog->ppReportJournal; }
  TdaDataModule* Module() const { return TdaDataModule::FindDataModule(dialog->ppReportJournal); }
};

// From a new start form on the folder by the real pointer: Button4, the dialog's Designer, whose
// steps run with the Data page found; the close box closes the designer after them.
void InTheJournalDesigner(const std::string& aFolder, const std::function<void(JournalDesigner&)>& aSteps) {
  std::unique_ptr<TFormSH> start(NewForm<TFormSH>(nullptr));
  start->Edit1->SetText(aFolder);
  start->Show();
  ASSERT_TRUE(WaitUntil([&] { return Framed(start->Widget()); })) << "the start form";
  bool designerShown = false;
  StepsWhen dialogSteps([] { return QRJNDia && Framed(QRJNDia->Widget()); }, [&] {
    JournalDesigner d;
    d.dialog = QRJNDia;
    ASSERT_NE(d.dialog, nullptr) << "the Export Journal dialog";
    EndsModal ends(d.dialog);
    AnswersNoToTheSavePrompt savePrompt;
    StepsWhen designerSteps(
        [&] {
          d.window = d.dialog->ppDesigner1->DesignerWindow();
          return d.window && RunsModal(d.window);
        },
        [&] {
          ASSERT_NE(d.window, nullptr) << "the designer";
          EndsModal endsDesigner(d.window);
          designerShown = true;
          for (int i = 0; i < d.window->Pages().Count() && !d.data; ++i)
            d.data = dynamic_cast<TdaDataManager*>(d.window->Pages().Pages(i));
          ASSERT_NE(d.data, nullptr) << "the designer has its Data page";
          aSteps(d);
          if (::testing::Test::HasFatalFailure()) return;
          // A changed layout asks to save it on closing; the stories answer No.
          savePrompt.Arm();
          ASSERT_TRUE(Click(CloseBoxOf(d.window->Widget())));
          EXPECT_TRUE(WaitUntil([&] { return d.window->ModalResult() != mrNone; })) << "the close box closed it";
        });
    ASSERT_TRUE(ClickUntil(d.dialog->Button1->Widget(), [&] { return designerSteps.Ran(); }, "the designer"));
    ASSERT_TRUE(WaitUntil([&] { return designerSteps.Ran() && !d.dialog->ppDesigner1->DesignerWindow(); }));
    savePrompt.Disarm();
    d.dialog->SetModalResult(mrCancel);
  });
  ASSERT_TRUE(ClickUntil(start->Button4->Widget(), [&] { return dialogSteps.Ran(); }, "the Export Journal dialog"));
  ASSERT_TRUE(WaitUntil([&] { return dialogSteps.Ran() && !QRJNDia; }));
  EXPECT_TRUE(designerShown) << "the journal's designer";
}

// File > New, the query wizard chosen in the New dialog's gallery and OK with the pointer, the table
// picked and chosen with its button, Finish: the module's view of that number gets its window.
TdaDataViewToolWin* AddView(JournalDesigner& d, const String& aTable, int aViews) {
  bool newShown = false, wizardShown = false;
  StepsWhen newSteps([] { return ModalFormOf<TppNewDialog>() != nullptr; }, [&] {
    auto* gallery = ModalFormOf<TppNewDialog>();
    ASSERT_NE(gallery, nullptr) << "the New dialog for " << aTable;
    EndsModal endsNew(gallery);
    newShown = true;
    ChooseWizard(gallery, "Query Wizard");
  });
  StepsWhen wizardSteps([] { return ModalFormOf<TdaQueryWizardDialog>() != nullptr; }, [&] {
    auto* wizard = ModalFormOf<TdaQueryWizardDialog>();
    ASSERT_NE(wizard, nullptr) << "the query wizard over " << aTable;
    EndsModal endsWizard(wizard);
    wizardShown = true;
    auto* tables = dynamic_cast<TdaWizardTablePage*>(wizard->CurrentPage());
    ASSERT_NE(tables, nullptr);
    TListBox* available = tables->AvailableList();
    const int line = available->Items()->IndexOf(aTable);
    ASSERT_GE(line, 0) << aTable << " offered";
    // The wheel over the list brings a line below its fold into sight.
    auto* area = qobject_cast<QAbstractScrollArea*>(available->Widget());
    for (int turn = 0; turn < 40 && available->ItemRect(line).Bottom > area->viewport()->height(); ++turn) {
      const int top = available->TopIndex();
      ASSERT_TRUE(Xdotool("mousemove " + At(CentreOf(area->viewport())) + " click 5"));
      WaitUntil([&] { return available->TopIndex() != top; }, 2000);
    }
    PickTableAndFinish(wizard, available, line, aTable);
  });
  ChooseFromMenu(d.window, "File", "New");
  if (::testing::Test::HasFatalFailure()) return nullptr;
  TdaDataViewToolWin* window = nullptr;
  EXPECT_TRUE(WaitUntil([&] {
    TdaDataModule* module = d.Module();
    window = newSteps.Ran() && wizardSteps.Ran() && module && module->DataViewCount() == aViews
                 ? d.data->GetWindowForDataView(module->GetDataView(aViews - 1))
                 : nullptr;
    return window && window->FieldList()->Items()->Count() > 3;
  })) << "the " << aTable << " view's window with its fields";
  EXPECT_TRUE(newShown && wizardShown) << "the New dialog and the query wizard for " << aTable;
  return window;
}

// A drop-down box's list dropped down by the pointer, and the row clicked.
void ChooseRow(TComboBox* aBox, int aRow) {
  auto* shown = qobject_cast<QComboBox*>(aBox->Widget());
  ASSERT_NE(shown, nullptr);
  QAbstractItemView* list = shown->view();
  ASSERT_TRUE(ClickUntil(shown, [&] { return list->isVisible(); }, "the box's list dropped down"));
  const auto rowPoint = [&] {
    return list->viewport()->mapToGlobal(list->visualRect(shown->model()->index(aRow, 0)).center());
  };
  ASSERT_TRUE(ClickUntil(list->viewport(), rowPoint, [&] { return !list->isVisible(); }, "the list closed on the choice"));
}

// The edit toolbar's pipeline box, dropped down by the pointer, and the pipeline's row clicked:
// how a user binds the selected component to a data view.
void ChoosePipeline(TppDesignerWindow* aWindow, TppDataPipeline* aPipeline) {
  auto* edit = dynamic_cast<TppEditToolbar*>(aWindow->FindComponent("Edit"));
  ASSERT_NE(edit, nullptr) << "the Edit toolbar";
  TComboBox* box = edit->PanelComboBox();
  ASSERT_TRUE(WaitUntil([&] { return box->Visible() && box->Items()->IndexOfObject(aPipeline) >= 0; }))
      << "the pipeline box listing the view's pipeline";
  ChooseRow(box, box->Items()->IndexOfObject(aPipeline));
}

// The crosstab's popup menu by the right button, its "Configure..." chosen by the pointer: the
// menu tracks in a loop of its own, so its steps run from there.
void ChooseConfigure(QPoint aOnCrossTab) {
  StepsWhen menuSteps([] { return OpenMenuPoint("Configure").has_value() && Exposed(QApplication::activePopupWidget()); },
                      [&] {
                        ClosesPopup closes;
                        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                        ASSERT_NE(menu, nullptr) << "the crosstab's popup menu";
                        const std::optional<QPoint> item = OpenMenuPoint("Configure");
                        ASSERT_TRUE(item) << "Configure... on it";
                        // Hovered first: the menu takes the release over the item it lit.
                        ASSERT_TRUE(Xdotool("mousemove " + At(*item)));
                        ASSERT_TRUE(WaitUntil([&] {
                          return menu->activeAction() && Plain(menu->activeAction()->text()) == "Configure";
                        })) << "Configure... lit";
                        EXPECT_TRUE(ClickMenuItemUntilClosed([] { return OpenMenuPoint("Configure"); },
                                                             "the click closed the menu"));
                      });
  ASSERT_TRUE(Xdotool("mousemove " + At(aOnCrossTab) + " click 3"));
  SinceLastClick().start();
  ASSERT_TRUE(WaitUntil([&] { return menuSteps.Ran() && !QApplication::activePopupWidget(); })) << "the popup menu";
}

// On a crosstab designer panel: each field dragged from its list onto its place on the diagram,
// accounts down, cost centres across, the amount's calculation left at its default, Sum.
void PlaceLedgerFields(TppCrossTabDesigner* panel) {
  TppCrossTab* working = panel->CrossTab();
  ASSERT_NE(working, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return panel->FieldList()->Items()->Count() >= 6; })) << "GLCOST's fields offered";
  auto fieldPoint = [&](const String& aAlias) -> std::optional<QPoint> {
    TppReportListView* list = panel->FieldList();
    for (int i = 0; i < list->Items()->Count(); ++i)
      if (list->Items()->Item(i)->Caption() == aAlias) {
        const TRect r = list->Items()->Item(i)->DisplayRect(drBounds);
        const TPoint p = list->ClientToScreen(Point(r.Left + 12, (r.Top + r.Bottom) / 2));
        return QPoint(p.X, p.Y);
      }
    return std::nullopt;
  };
  auto elementPoint = [&](const TppElement* e) {
    const TPoint p = panel->Diagram()->PaintBox()->ClientToScreen(Point(e->Left + e->Width / 2, e->Top + e->Height / 2));
    return QPoint(p.X, p.Y);
  };
  struct Placing {
    const char* field;
    std::function<const TppElement*()> target;
    std::function<int()> count;
  };
  for (const Placing& place : std::vector<Placing>{
           {"GLCODE", [&] { return panel->Diagram()->NewRow(); }, [&] { return working->RowDefCount(); }},
           {"COST_CENTRE", [&] { return panel->Diagram()->NewColumn(); }, [&] { return working->ColumnDefCount(); }},
           {"AMOUNT", [&] { return panel->Diagram()->NewValue(); }, [&] { return working->ValueDefCount(); }}}) {
    const std::optional<QPoint> from = fieldPoint(place.field);
    ASSERT_TRUE(from) << place.field << " in the dialog's field list";
    const TppElement* target = place.target();
    ASSERT_NE(target, nullptr) << "a place for " << place.field;
    const QPoint to = elementPoint(target);
    ASSERT_TRUE(DragAlong({*from, *from + QPoint(12, 0), to, to + QPoint(1, 1)}));
    ASSERT_TRUE(WaitUntil([&] { return place.count() == 1; })) << place.field << " dropped on the diagram";
    WaitOutDoubleClickTime();
  }
  EXPECT_EQ(working->ValueDefs(0)->CalcType(), dcSum);
}

// The Configure Crosstab dialog's steps: the ledger's fields placed; OK.
void ConfigureLedger(TppCrossTabDesignerForm* aDialog) {
  PlaceLedgerFields(aDialog->Designer());
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_TRUE(ClickUntil(aDialog->btnOK, [&] { return aDialog->ModalResult() != mrNone; }, "OK closed it"));
}

// The texts of the Preview page's current page, once shown.
std::vector<String> PreviewPageTexts(TppDesignerWindow* aWindow) {
  TppViewer* viewer = aWindow->Viewer();
  if (!viewer || !WaitUntil([&] { return viewer->GetCurrentPage() && !viewer->IsBusy(); })) return {};
  return PageTexts(viewer->GetCurrentPage());
}

// Every account and cost centre of the database's sums printed, and every sum in the amount's
// format; the crosstab's cells are those sums.
void ExpectTheLedgerShown(JournalDesigner& d, const char* aWhen) {
  ShowPage(d.window, d.window->tshPreview, "the Preview page");
  if (::testing::Test::HasFatalFailure()) return;
  const std::vector<String> texts = PreviewPageTexts(d.window);
  ASSERT_FALSE(texts.empty()) << "a page shown " << aWhen;
  TppCrossTab* crossTab = ledgercrosstab::FindCrossTab(d.dialog);
  ASSERT_NE(crossTab, nullptr) << "the crosstab " << aWhen;
  const ledgercrosstab::Cells grid = ledgercrosstab::FullGrid(ledgercrosstab::DatabaseSums());
  EXPECT_EQ(grid.size(), 12u) << "four accounts by three cost centres";
  EXPECT_EQ(ledgercrosstab::CrossTabCells(crossTab), grid) << aWhen;
  for (const auto& cell : grid)
    for (const String& caption : {cell.first.first, cell.first.second})
      EXPECT_NE(std::find(texts.begin(), texts.end(), caption), texts.end()) << caption << " printed " << aWhen;
  ShowPage(d.window, d.window->tshDesign, "the Design page");
}

// The file dialog of File > Save As or File > Open: the full name typed into its name box, Enter.
void AnswerFileDialog(const std::string& aFile, bool& aShown) {
  auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  ASSERT_NE(dialog, nullptr) << "the file dialog";
  aShown = true;
  struct Rejects {
    QFileDialog* dialog;
    ~Rejects() {
      if (dialog->isVisible()) dialog->reject();
    }
  } rejects{dialog};
  auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr) << "its name box";
  ASSERT_TRUE(ClickUntil(name, [&] { return name->hasFocus(); }, "the name box focused"));
  ASSERT_TRUE(Xdotool("key ctrl+a type --delay 20 '" + aFile + "'"));
  ASSERT_TRUE(WaitUntil([&] { return name->text().toStdString() == aFile; })) << "the name typed";
  ASSERT_TRUE(Xdotool("key Return"));
  EXPECT_TRUE(WaitUntil([&] { return !dialog->isVisible(); })) << "Enter took the name";
}

void FileDialogFor(TppDesignerWindow* aWindow, const QString& aItem, const std::string& aFile) {
  bool shown = false;
  StepsWhen steps(
      [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        return dialog && Framed(dialog);
      },
      [&] { AnswerFileDialog(aFile, shown); });
  ChooseFromMenu(aWindow, "File", aItem);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(WaitUntil([&] { return steps.Ran() && !QApplication::activeModalWidget(); }))
      << "File > " << aItem.toStdString();
  EXPECT_TRUE(shown) << "the file dialog of File > " << aItem.toStdString();
}

TEST_F(PayrollRealStoryTest, AGLCostViewLinkedByDragFeedsACrossTabThatSumsAsTheDatabaseAndReadsAgainAfterARestart) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  FormatSettingsScope formats;
  // A first-time user's start: no stored designer, toolbar or data settings.
  TPrivateSettingsStorage settings("kovar-real-ledger-crosstab");
  ASSERT_TRUE(std::filesystem::is_empty(settings.Root())) << "an empty settings folder";
  const std::string layout = (settings.Root() / "ledger.rtm").string();
  const std::string folder = folders->WithTables(
      "real-ledger-crosstab",
      {{"GLPARA", "CODE,ID,KEY,DESC,PARAMETER,FLAG\nGEP,1,ID,Export layout code,GEPLAY,\n"}, {"GLCOST", ledgercrosstab::kCostRows}});
  FailsOnMessageBoxes messageBoxes;
  bool configureShown = false;

  InTheJournalDesigner(folder, [&](JournalDesigner& d) {
    ShowPage(d.window, d.data->TabSheet(), "the Data page");
    if (HasFatalFailure()) return;
    TdaDataViewToolWin* employees = AddView(d, "EMPLOYEE", 1);
    ASSERT_NE(employees, nullptr);
    TdaDataViewToolWin* costs = AddView(d, "GLCOST", 2);
    ASSERT_NE(costs, nullptr);

    // GLCOST's employee code dragged onto EMPLOYEE's number: the link.
    const QPoint from = FieldRowPoint(costs, "EMPCODE");
    const QPoint onto = FieldRowPoint(employees, "EMP_NO");
    ASSERT_FALSE(from.isNull() || onto.isNull()) << "both fields listed";
    ASSERT_TRUE(DragAlong({from, from + QPoint(6, 0), onto, onto + QPoint(2, 0)}));
    ASSERT_TRUE(WaitUntil([&] { return costs->DataView()->MasterDataView() == employees->DataView(); }))
        << "GLCOST linked to EMPLOYEE";
    WaitOutDoubleClickTime();

    // On the Design page: the crosstab from the Advanced Components palette onto the title band.
    ShowPage(d.window, d.window->tshDesign, "the Design page");
    if (HasFatalFailure()) return;
    TControl* paletteButton = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (paletteButton = PaletteButton("TppCrossTab")) != nullptr; }))
        << "the crosstab on its palette";
    EXPECT_EQ(ToolbarCaptionOf(paletteButton), "Advanced Components");
    auto* crossTabButton = dynamic_cast<TppToolbarButton*>(paletteButton);
    ASSERT_NE(crossTabButton, nullptr);
    ASSERT_TRUE(ClickUntil(paletteButton, [&] { return crossTabButton->Down(); }, "its button down"));
    TppReport* journal = d.Report();
    int title = -1;
    for (int i = 0; i < journal->BandCount() && title < 0; ++i)
      if (dynamic_cast<TppTitleBand*>(journal->GetBand(i))) title = i;
    ASSERT_GE(title, 0) << "the journal's title band";
    const TPoint dropAt = d.window->Workspace()->ClientToScreen(Point(40, d.window->Design().BandStack().Top(title) + 2));
    WaitOutDoubleClickTime();
    TppCrossTab* crossTab = nullptr;
    ASSERT_TRUE(ClickUntil(d.window->Workspace()->Widget(), [&] { return QPoint(dropAt.X, dropAt.Y); },
                           [&] { return (crossTab = ledgercrosstab::FindCrossTab(d.dialog)) != nullptr; },
                           "the crosstab placed"));
    EXPECT_EQ(crossTab->Band(), journal->GetBand(title));
    // Bound to the GLCOST view through the edit toolbar.
    TppDataPipeline* costRows = costs->DataView()->GetDataPipeline(0);
    ChoosePipeline(d.window, costRows);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitUntil([&] { return crossTab->DataPipeline() == costRows; })) << "the crosstab bound to GLCOST";
    WaitOutDoubleClickTime();

    StepsWhen configureSteps([] { return ModalFormOf<TppCrossTabDesignerForm>() != nullptr; }, [&] {
      auto* dialog = ModalFormOf<TppCrossTabDesignerForm>();
      ASSERT_NE(dialog, nullptr) << "the Configure Crosstab dialog";
      EndsModal ends(dialog);
      configureShown = dialog->Caption() == "Configure Crosstab";
      ConfigureLedger(dialog);
    });
    WaitOutDoubleClickTime();
    ChooseConfigure(QPoint(dropAt.X + 10, dropAt.Y + 10));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitUntil([&] { return configureSteps.Ran() && !ModalFormOf<TppCrossTabDesignerForm>(); }))
        << "the Configure Crosstab dialog";
    ASSERT_EQ(crossTab->RowDefCount(), 1) << "the rows written back";

    ExpectTheLedgerShown(d, "as configured");
    if (HasFatalFailure()) return;
    FileDialogFor(d.window, "Save As", layout);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(layout); })) << "the layout saved";
  });
  if (HasFatalFailure()) return;
  EXPECT_TRUE(configureShown) << "the Configure Crosstab dialog";

  // The program stopped and started again, as a fresh start would.
  StopPayrollProgram();
  StartPayrollProgram();
  InTheJournalDesigner(folder, [&](JournalDesigner& d) {
    FileDialogFor(d.window, "Open", layout);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitUntil([&] { return d.Module() && d.Module()->DataViewCount() == 2; })) << "both views read";
    TdaDataView* employees = d.Module()->GetDataView(0);
    TdaDataView* costs = d.Module()->GetDataView(1);
    EXPECT_EQ(costs->MasterDataView(), employees) << "the link read";
    ShowPage(d.window, d.data->TabSheet(), "the Data page");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(WaitUntil([&] { return d.data->GetWindowForDataView(employees) && d.data->GetWindowForDataView(costs); }))
        << "both views' windows";
    ShowPage(d.window, d.window->tshDesign, "the Design page");
    if (HasFatalFailure()) return;
    ExpectTheLedgerShown(d, "after the restart");
  });
}

// ---- the crosstab wizard's story ----

// The period's GLCOST as the posting leaves it: the credit lines and the levy carry no cost centre.
const char* const kPostedCostRows =
    "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,USERID\n"
    "D,CC100,6100,SGPS020,3300.00,MASTER\n"
    "D,CC100,6120,SGPS020,100.00,MASTER\n"
    "D,CC200,6200,SGPS020,442.00,MASTER\n"
    "D,,6210,SGPS020,2.00,MASTER\n"
    "C,,2100,SGPS020,1122.00,MASTER\n"
    "C,,2110,SGPS020,2.00,MASTER\n"
    "C,,2220,SGPS020,2720.00,MASTER\n";

// The crosstab wizard's pages by the pointer: the view's pipeline chosen in the box, Next, the
// ledger's fields placed on the panel, Next, Preview, Finish.
void WalkCrossTabWizard(TppCrossTabWizardDialog* aWizard, TppDataPipeline* aPipeline) {
  TComboBox* names = aWizard->cbxDataName;
  const int row = names->Items()->IndexOfObject(aPipeline);
  ASSERT_GE(row, 0) << "the view's pipeline offered";
  if (names->ItemIndex() != row) ChooseRow(names, row);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(WaitUntil([&] { return names->ItemIndex() == row; })) << "the view's pipeline chosen";
  ASSERT_TRUE(ClickUntil(aWizard->btnNext,
                         [&] { return aWizard->nbkWizard->PageIndex() == 1 && Exposed(aWizard->Designer()->Widget()); },
                         "Next led to the panel"));
  WaitOutDoubleClickTime();
  PlaceLedgerFields(aWizard->Designer());
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(ClickUntil(aWizard->btnNext,
                         [&] { return aWizard->nbkWizard->PageIndex() == 2 && Exposed(aWizard->rdbPreview->Widget()); },
                         "the last page"));
  WaitOutDoubleClickTime();
  ASSERT_TRUE(ClickUntil(aWizard->rdbPreview, [&] { return aWizard->rdbPreview->Checked(); }, "Preview chosen"));
  WaitOutDoubleClickTime();
  EXPECT_TRUE(ClickUntil(aWizard->btnFinish, [&] { return aWizard->ModalResult() != mrNone; }, "Finish closed the wizard"));
}

TEST_F(PayrollRealStoryTest, TheCrossTabWizardOverAViewPreviewsTheSumsTheDatabaseGroupsBlankCentresAndAll) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  FormatSettingsScope formats;
  TPrivateSettingsStorage settings("kovar-real-crosstab-wizard");
  const std::string folder = folders->WithTables(
      "real-crosstab-wizard",
      {{"GLPARA", "CODE,ID,KEY,DESC,PARAMETER,FLAG\nGEP,1,ID,Export layout code,GEPLAY,\n"}, {"GLCOST", kPostedCostRows}});
  bool galleryShown = false, wizardShown = false;

  InTheJournalDesigner(folder, [&](JournalDesigner& d) {
    FailsOnMessageBoxes messageBoxes;
    ShowPage(d.window, d.data->TabSheet(), "the Data page");
    if (HasFatalFailure()) return;
    TdaDataViewToolWin* costs = AddView(d, "GLCOST", 1);
    ASSERT_NE(costs, nullptr);
    TppDataPipeline* costRows = costs->DataView()->GetDataPipeline(0);
    ShowPage(d.window, d.window->tshDesign, "the Design page");
    if (HasFatalFailure()) return;
    // The journal's layout is the story's scratch: nothing of it is to be kept.
    d.Report()->SetModified(false);

    StepsWhen gallerySteps([] { return ModalFormOf<TppNewDialog>() != nullptr; }, [&] {
      auto* gallery = ModalFormOf<TppNewDialog>();
      ASSERT_NE(gallery, nullptr) << "the New dialog";
      EndsModal ends(gallery);
      galleryShown = true;
      ChooseWizard(gallery, "CrossTab Wizard");
    });
    StepsWhen wizardSteps([] { return ModalFormOf<TppCrossTabWizardDialog>() != nullptr; }, [&] {
      auto* wizard = ModalFormOf<TppCrossTabWizardDialog>();
      ASSERT_NE(wizard, nullptr) << "the crosstab wizard";
      EndsModal ends(wizard);
      wizardShown = wizard->Caption() == "CrossTab Wizard";
      WalkCrossTabWizard(wizard, costRows);
    });
    ChooseFromMenu(d.window, "File", "New");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitUntil([&] { return gallerySteps.Ran() && wizardSteps.Ran() && !QApplication::activeModalWidget(); }))
        << "the New dialog and the crosstab wizard";
    ASSERT_TRUE(WaitUntil([&] { return d.window->pgcDesigner->ActivePage() == d.window->tshPreview; }))
        << "Finish with Preview shows the Preview page";

    // The page's crosstab: the sums of the database's own GROUP BY, the blank centre a column.
    const std::vector<String> texts = PreviewPageTexts(d.window);
    ASSERT_FALSE(texts.empty()) << "a page shown";
    TppCrossTab* crossTab = ledgercrosstab::FindCrossTab(d.dialog);
    ASSERT_NE(crossTab, nullptr) << "the wizard's crosstab";
    EXPECT_EQ(crossTab->DataPipeline(), costRows) << "bound to the view";
    const ledgercrosstab::Cells sums = ledgercrosstab::DatabaseSums();
    EXPECT_EQ(sums.size(), 7u) << "seven groups, four of them without a centre";
    Currency total;
    for (const auto& entry : sums) total = total + entry.second;
    EXPECT_EQ(total, Currency(7688.00));
    EXPECT_EQ(ledgercrosstab::CrossTabCells(crossTab), ledgercrosstab::FullGrid(sums));
    for (const char* shown : {"6100", "2220", "CC100", "CC200", "$3,300.00", "$2,720.00", "$7,688.00"})
      EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown << " printed";
    ShowPage(d.window, d.window->tshDesign, "the Design page");
    d.Report()->SetModified(false);
  });
  EXPECT_TRUE(galleryShown) << "the New dialog";
  EXPECT_TRUE(wizardShown) << "the crosstab wizard";
}

}  // namespace real_data_workspace
