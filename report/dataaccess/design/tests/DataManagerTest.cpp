// The designer window's Data page offscreen, on query views over the shop folder: entering and
// leaving it (the module made and removed), windows at their stored geometry in workspace
// coordinates, the File menu and what it hides, the meta data dialog on Ctrl + press, export,
// import and merge through the file dialogs, New through the designer's New dialog, the tools
// that preview a view and open the query designer, the data settings, a window's caption bar,
// deleting a view from its window, and the errors of commands without a data module.
#include "report/dataaccess/design/DataManager.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/TestKit.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/DataSettings.h"
#include "report/dataaccess/DataViewDialogs.h"
#include "report/dataaccess/design/DataFileMenu.h"
#include "report/dataaccess/design/DataViewToolWin.h"
#include "report/dataaccess/design/DataSettingsDialog.h"
#include "report/dataaccess/design/MetaDataDialog.h"
#include "report/dataaccess/design/QueryDesignerForm.h"
#include "report/dataaccess/design/QueryDesignerPages.h"
#include "report/dataaccess/design/QueryFieldPage.h"
#include "report/dataaccess/design/QueryWizardDialog.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/dataaccess/design/QueryWizardPages.h"
#include "report/dataaccess/design/tests/DesignerWindowOnReport.h"
#include "report/dataaccess/tests/ShopReport.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/wizards/NewDialog.h"
#include "report/engine/ReportTemplate.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

namespace fs = std::filesystem;

class DataPage : public testing::Test, public ShopReport {
 protected:
  ~DataPage() override {
    window.reset();
    TestKit::ProcessMessages();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  TppDesignerWindow* Open() {
    window = MakeDesignerWindow(report, &designerSettings, 1200, 900);
    window->Show();
    TestKit::ProcessMessages();
    return window.get();
  }
  TdaDataManager* Page() const { return DataPageOf(*window); }
  void Enter() {
    window->ActivatePage(Page()->TabSheet());
    TestKit::ProcessMessages();
  }
  void Leave() {
    window->ActivatePage(window->tshDesign);
    TestKit::ProcessMessages();
  }
  std::vector<String> Tabs() const {
    std::vector<String> tabs;
    for (Integer i = 0; i < window->pgcDesigner->PageCount(); ++i) tabs.push_back(window->pgcDesigner->Pages(i)->Caption());
    return tabs;
  }
  static void Place(TdaCustomDataView* aView, Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
    aView->SetLeft(aLeft);
    aView->SetTop(aTop);
    aView->SetWidth(aWidth);
    aView->SetHeight(aHeight);
  }
  std::string File(const char* aName) const { return (folder / aName).string(); }
  // The settings of a designer working on the shop folder.
  void OnTheShop() {
    designerSettings.SetSessionType("ADSSession");
    designerSettings.SetDatabaseName("Shop");
    designerSettings.SetDatabaseType(dtADS);
    designerSettings.SetSQLType(sqSQL2);
  }

  TPrivateSettingsStorage storage{"kovar-data-page"};
  fs::path folder = storage.Root() / "files";
  TppCommunicator settingsOwner{nullptr};
  TppDataSettings designerSettings{&settingsOwner};
  std::unique_ptr<TppDesignerWindow> window;
};

// Answers the file dialogs with a name and counts the forms shown.
struct TFileAnswers {
  String file;
  std::vector<TModalKind> seen;
  TModalResponderScope scope{[this](TModalRequest& r) {
    seen.push_back(r.Kind);
    if (r.Kind == mkFileOpen || r.Kind == mkFileSave) {
      r.Result = file.empty() ? mrCancel : mrOk;
      r.Value = file;
    }
  }};
};

// The preview of the tests' own: it shows modally and records the view it was shown for.
class TPagePreview : public TdaCustomPreviewDataDialog {
  KOVAR_CLASS(TPagePreview, TdaCustomPreviewDataDialog)
  using OwnerType = TComponent;
  using TdaCustomPreviewDataDialog::TdaCustomPreviewDataDialog;
};

// A form registered for a replaceable one while the scope lasts; the former class back after it.
struct TReplacedForm {
  TReplacedForm(TClass aBase, TClass aForm) : base(aBase), former(GetReplaceableFormClass(aBase)) {
    RegisterReplaceableForm(aBase, aForm);
  }
  ~TReplacedForm() {
    if (former && former != base) RegisterReplaceableForm(base, former);
    else UnregisterReplaceableForm(base);
  }
  TClass base, former;
};

TListItem* GalleryItem(TListView* aList, const String& aCaption) {
  for (int i = 0; i < aList->Items()->Count(); ++i)
    if (aList->Items()->Item(i)->Caption() == aCaption) return aList->Items()->Item(i);
  ADD_FAILURE() << aCaption;
  return nullptr;
}

std::vector<String> GalleryCaptions(TListView* aList) {
  std::vector<String> captions;
  for (int i = 0; i < aList->Items()->Count(); ++i) captions.push_back(aList->Items()->Item(i)->Caption());
  return captions;
}

}  // namespace

// A module the page made for looking goes unused, the layout unchanged; an empty one that came
// with the layout goes too, and that is a change of the layout.
TEST_F(DataPage, EnteringMakesAModuleAndLeavingItEmptyRemovesItMarkingTheLayoutOnlyWhenItCameWithIt) {
  delete module;
  Open();
  EXPECT_EQ(Tabs(), (std::vector<String>{"Data", "Calc", "Design", "Preview"}));
  ASSERT_EQ(TdaDataModule::FindDataModule(report), nullptr);

  Enter();
  TdaDataModule* made = TdaDataModule::FindDataModule(report);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Page()->DataModule(), made);
  EXPECT_EQ(window->Menu(), Page()->MainMenu());
  EXPECT_EQ(window->stbStatusBar->SimpleText(), "Ready.");

  report->SetModified(false);
  Leave();
  EXPECT_EQ(TdaDataModule::FindDataModule(report), nullptr);
  EXPECT_EQ(Page()->DataModule(), nullptr);
  EXPECT_FALSE(report->Modified()) << "the module the visit made";

  TppReportModule::CreateForReport(TdaDataModule::StaticClass(), report);
  report->SetModified(false);
  Enter();
  Leave();
  EXPECT_EQ(TdaDataModule::FindDataModule(report), nullptr);
  EXPECT_TRUE(report->Modified()) << "the layout's own module";

  Enter();
  EXPECT_NE(TdaDataModule::FindDataModule(report), nullptr);
}

// A view without a stored place opens tall enough for its fields: 30 below its last row's top,
// and 60 for the caption and the tools.
TEST_F(DataPage, AViewWithoutAStoredPlaceOpensTallEnoughForItsFields) {
  TdaADSQueryDataView* orders = NewView("orders", {"OrderNo", "CustNo"});
  orders->SyncWithSQL();
  Open();
  Enter();
  TdaDataViewToolWin* shown = Page()->GetWindowForDataView(orders);
  ASSERT_NE(shown, nullptr);
  TestKit::ProcessMessages();
  TListItems* rows = shown->FieldList()->Items();
  ASSERT_EQ(rows->Count(), 2);
  const Integer lastTop = rows->Item(1)->DisplayRect(drBounds).Top;
  EXPECT_GT(lastTop, rows->Item(0)->DisplayRect(drBounds).Top);
  EXPECT_EQ(shown->Height(), lastTop + 30 + 60);
  auto* list = static_cast<QAbstractScrollArea*>(shown->FieldList()->Widget());
  EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "both rows show";
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << "every column shows";
}

TEST_F(DataPage, StoredViewsOpenAtTheirPlacesInWorkspaceCoordinates) {
  TdaCustomDataView* customers = NewView("customer", {"CustNo", "Company"});
  TdaCustomDataView* orders = NewView("orders", {"OrderNo", "CustNo"});
  TdaCustomDataView* items = NewView("items", {"OrderNo", "Qty"});
  Place(customers, 30, 40, 220, 150);
  Place(orders, 300, 60, 210, 160);
  Open();
  Enter();
  const TppDataViewWindowList& windows = Page()->Windows();
  ASSERT_EQ(windows.Count(), 3);
  TdaDataViewToolWin* first = Page()->GetWindowForDataView(customers);
  TdaDataViewToolWin* second = Page()->GetWindowForDataView(orders);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->BoundsRect(), (TRect{30, 40, 250, 190}));
  EXPECT_EQ(second->BoundsRect(), (TRect{300, 60, 510, 220}));
  // Items has no stored place: 50 right of the cluster of the other two (orders lies 50 right
  // of customers' right edge 250, well within 188, so the cluster ends at 510).
  EXPECT_EQ(Page()->GetWindowForDataView(items)->Left(), 560);

  // Narrowed below the windows' extent and scrolled 40 to the right, the windows stand 40
  // further left, and store where they were.
  window->SetBounds(0, 0, 500, 900);
  TestKit::ProcessMessages();
  TdaScrollBox* box = Page()->Workspace();
  ASSERT_LT(box->ClientWidth(), 760);
  box->HorzScrollBar()->SetPosition(40);
  TestKit::ProcessMessages();
  EXPECT_EQ(first->Left(), -10);
  Page()->BeforeTemplateSave();
  EXPECT_EQ(customers->Left(), 30);
  EXPECT_EQ(orders->Left(), 300);
  EXPECT_EQ(customers->Top(), 40);
}

TEST_F(DataPage, TheFileMenuReadsAsBuiltAndHidesWhatTheSettingsForbid) {
  Open();
  window->AllowDataSettingsChange = true;
  Enter();
  TMenuItem* file = Page()->FileMenu();
  const char* captions[] = {"&Data Settings...",   "-", "&New...",   "&Close", "-",
                            "&Import...",          "&Merge...", "&Export...", "-",
                            "&Import From File...", "&Export To File..."};
  Page()->LanguageChanged(report->LanguageIndex());
  EXPECT_EQ(file->Caption(), "&File");
  ASSERT_EQ(file->Count(), static_cast<int>(std::size(captions)));
  for (int i = 0; i < file->Count(); ++i) EXPECT_EQ(file->Items(i)->Caption(), captions[i]) << i;
  EXPECT_TRUE(file->Items(0)->Visible());

  struct Case {
    bool allowSaveToFile;
    TppSaveToType saveTo;
    bool shown;
  };
  for (const Case& c : {Case{true, stDatabase, true}, Case{false, stDatabase, false}, Case{true, stFile, false}}) {
    window->AllowSaveToFile = c.allowSaveToFile;
    report->Template()->SetSaveTo(c.saveTo);
    file->Click();
    for (int i : {8, 9, 10}) EXPECT_EQ(file->Items(i)->Visible(), c.shown) << i << " " << c.allowSaveToFile;
  }

  // The journal's designer does not allow changing the settings: the item and its separator go.
  Leave();
  window->AllowDataSettingsChange = false;
  Enter();
  EXPECT_FALSE(file->Items(0)->Visible());
  EXPECT_FALSE(file->Items(1)->Visible());
}

TEST_F(DataPage, AnUnknownSessionLeavesTheDatabaseTypeOther) {
  designerSettings.SetSessionType("NoSuchSession");
  designerSettings.SetDatabaseType(dtOther);
  Open();
  Enter();
  EXPECT_EQ(designerSettings.DatabaseType(), dtOther);
  EXPECT_EQ(Page()->DataSettings()->SessionType(), "NoSuchSession");
}

TEST_F(DataPage, CtrlPressOnTheWorkspaceOpensTheMetaDataDialog) {
  Open();
  Enter();
  std::vector<String> shown;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (auto* form = dynamic_cast<TForm*>(r.Subject)) shown.push_back(form->ClassName());
    r.Result = mrOk;
  });
  TestKit::MouseDown(Page()->PaintBox(), 400, 300);
  TestKit::MouseUp(Page()->PaintBox(), 400, 300);
  EXPECT_TRUE(shown.empty());
  TestKit::MouseDown(Page()->PaintBox(), 400, 300, mbLeft, {ssCtrl});
  TestKit::MouseUp(Page()->PaintBox(), 400, 300, mbLeft, {ssCtrl});
  EXPECT_EQ(shown, (std::vector<String>{"TdaMetaDataDialog"}));
}

TEST_F(DataPage, ExportWritesTextThatImportAndMergeReadBack) {
  fs::create_directories(folder);
  NewView("customer", {"CustNo", "Company"});
  NewView("orders", {"OrderNo", "CustNo"});
  report->Template()->SetSaveTo(stFile);
  report->Template()->SetFileName(File("Orders.rtm"));
  Open();
  Enter();
  EXPECT_EQ(Page()->GetDefaultExportName(), File("Orders"));

  {
    TFileAnswers answers;
    answers.file = File("Orders.dtm");
    Page()->ExportDataModule(stFile);
    EXPECT_EQ(answers.seen, (std::vector<TModalKind>{mkFileSave}));
  }
  std::ifstream written(File("Orders.dtm"), std::ios::binary);
  std::string start(7, '\0');
  written.read(start.data(), 7);
  EXPECT_EQ(start, "object ");

  // A cancelled dialog changes nothing.
  {
    TFileAnswers cancelled;
    Page()->ImportDataModule(stFile);
    EXPECT_EQ(Page()->Windows().Count(), 2);
  }

  // Import replaces the views, and each gets a window.
  while (module->DataViewCount() > 0) delete module->GetDataView(0);
  EXPECT_EQ(Page()->Windows().Count(), 0);
  {
    TFileAnswers answers;
    answers.file = File("Orders.dtm");
    Page()->ImportDataModule(stFile);
  }
  ASSERT_EQ(module->DataViewCount(), 2);
  EXPECT_EQ(Page()->Windows().Count(), 2);
  EXPECT_TRUE(report->Modified());

  // A damaged file: the merge fails, its module is freed, the windows are back.
  {
    std::ofstream damaged(File("Damaged.dtm"), std::ios::binary);
    damaged << "object Broken: TdaDataModule\n  Nonsense = \n";
  }
  {
    TFileAnswers answers;
    answers.file = File("Damaged.dtm");
    EXPECT_ANY_THROW(Page()->MergeDataModule(stFile));
  }
  EXPECT_EQ(module->DataViewCount(), 2);
  EXPECT_EQ(Page()->Windows().Count(), 2);

  // Merged into an empty module, the views come over and are placed anew.
  while (module->DataViewCount() > 0) delete module->GetDataView(0);
  {
    TFileAnswers answers;
    answers.file = File("Orders.dtm");
    Page()->MergeDataModule(stFile);
  }
  ASSERT_EQ(module->DataViewCount(), 2);
  EXPECT_EQ(Page()->Windows().Count(), 2);
  EXPECT_EQ(Page()->GetWindowForDataView(module->GetDataView(0))->Left(), 10);
}

TEST_F(DataPage, DeletingAViewFromItsWindowFreesTheWindowAfterTheCommand) {
  TdaCustomDataView* customers = NewView("customer", {"CustNo"});
  NewView("orders", {"OrderNo"});
  Open();
  Enter();
  TdaDataViewToolWin* doomed = Page()->GetWindowForDataView(customers);
  ASSERT_NE(doomed, nullptr);
  TMenuItem* items = doomed->ToolMenu()->Items();
  TMenuItem* deleteItem = items->Items(items->Count() - 1);
  int asked = 0;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMenu) r.Result = deleteItem->Command();
    if (r.Kind != mkMessage) return;
    ++asked;
    r.Result = mrYes;
  });
  module->SetModified(false);
  doomed->ToolMenu()->Popup(20, 20);
  TestKit::ProcessMessages();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(module->DataViewCount(), 1);
  EXPECT_EQ(Page()->Windows().Count(), 1);
  EXPECT_EQ(Page()->GetWindowForDataView(customers), nullptr);
  EXPECT_EQ(Page()->Workspace()->ComponentCount(), 2);  // the paint box and the one window left
}

TEST_F(DataPage, CommandsWithoutADataModuleRaiseTheirErrors) {
  delete module;
  Open();
  Enter();
  Leave();  // the empty module goes
  ASSERT_EQ(Page()->DataModule(), nullptr);
  struct Case {
    std::function<void(TdaDataManager*)> command;
    const char* message;
  };
  const Case cases[] = {
      {[](TdaDataManager* p) { p->NewDataView(); },
       "TdaDataManager.NewDataView: Attempting to create a new dataview without a data module assigned."},
      {[](TdaDataManager* p) { p->ImportDataModule(stFile); },
       "TdaDataManager.ImportDataModule: Attempting to import a data module without a data module assigned."},
      {[](TdaDataManager* p) { p->MergeDataModule(stFile); },
       "TdaDataManager.MergeDataModule: Attempting to merge a data module without a data module assigned."},
      {[](TdaDataManager* p) { p->ExportDataModule(stFile); },
       "TdaDataManager.ExportDataModule: Attempting to export a dataview without a data module assigned."},
      {[](TdaDataManager* p) { p->InitializeDataViewWindows(); },
       "TdaDataManager.InitializeDataViewWindows: Attempting to initialize Data Manager without data module "
       "assigned."},
  };
  for (const Case& c : cases) {
    try {
      c.command(Page());
      ADD_FAILURE() << c.message;
    } catch (const EDesignError& e) {
      EXPECT_EQ(String(e.Message()), c.message);
    }
  }
}

TEST_F(DataPage, NewThroughTheNewDialogsQueryWizardAddsAWindow) {
  TReplacedForm gallery(TppCustomNewDialog::StaticClass(), TppNewDialog::StaticClass());
  OnTheShop();
  Open();
  Enter();
  module->SetModified(false);
  std::vector<String> dialogs;
  TModalResponderScope user([&](TModalRequest& r) {
    if (auto* d = dynamic_cast<TppNewDialog*>(r.Subject)) {
      dialogs.push_back("New");
      EXPECT_EQ(d->tshWizards->Caption(), "New");
      EXPECT_EQ(d->tshTemplates->Caption(), "Templates");
      EXPECT_EQ(GalleryCaptions(d->lvwTemplates), (std::vector<String>{"TdaADSQueryDataView", "TdaBDEQueryDataView"}));
      d->pgcNew->SetActivePage(d->tshWizards);
      d->lvwWizards->SetSelected(GalleryItem(d->lvwWizards, "Query Wizard"));
      TestKit::Click(d->btnOK);
      return;
    }
    if (auto* d = dynamic_cast<TdaQueryWizardDialog*>(r.Subject)) {
      dialogs.push_back(d->Caption());
      // The customer table chosen by a double click, and Finish.
      auto* tables = dynamic_cast<TdaWizardTablePage*>(d->CurrentPage());
      ASSERT_NE(tables, nullptr);
      TListBox* available = tables->AvailableList();
      available->SetItemIndex(available->Items()->IndexOf("customer"));
      const TRect line = available->ItemRect(available->ItemIndex());
      TestKit::DblClick(available, line.Left + 5, (line.Top + line.Bottom) / 2);
      TestKit::Click(d->btnFinish);
      return;
    }
    if (r.Kind == mkMessage) dialogs.push_back(r.Text);
  });
  Page()->FileCommand(daFileNew)->Click();
  TestKit::ProcessMessages();
  EXPECT_EQ(dialogs, (std::vector<String>{"New", "Query Wizard"}));
  ASSERT_EQ(module->DataViewCount(), 1);
  TdaCustomDataView* made = module->GetDataView(0);
  TdaDataViewToolWin* shown = Page()->GetWindowForDataView(made);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(Page()->Windows().Count(), 1);
  EXPECT_TRUE(shown->Visible());
  EXPECT_EQ(shown->Parent(), Page()->Workspace());
  EXPECT_EQ(shown->Left(), 10);
  EXPECT_EQ(shown->Caption(), made->GetDescription());
  EXPECT_TRUE(module->Modified());
  // It opens tall enough for all its fields, as a stored view without a place does.
  TestKit::ProcessMessages();
  TListItems* rows = shown->FieldList()->Items();
  ASSERT_GE(rows->Count(), 2);
  EXPECT_EQ(shown->Height(), rows->Item(rows->Count() - 1)->DisplayRect(drBounds).Top + 30 + 60);
  auto* list = static_cast<QAbstractScrollArea*>(shown->FieldList()->Widget());
  EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "every row shows";
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << "every column shows";
}

TEST_F(DataPage, ToolOnePreviewsTheViewAndToolThreeOpensTheQueryDesignerOnItsFields) {
  TReplacedForm preview(TdaCustomPreviewDataDialog::StaticClass(), TPagePreview::StaticClass());
  TdaCustomDataView* view = NewView("customer", {"CustNo", "Company"});
  OnTheShop();
  Open();
  Enter();
  TdaDataViewToolWin* window = Page()->GetWindowForDataView(view);
  ASSERT_NE(window, nullptr);
  std::vector<String> shown;
  TModalResponderScope user([&](TModalRequest& r) {
    if (auto* p = dynamic_cast<TPagePreview*>(r.Subject)) {
      shown.push_back("preview");
      EXPECT_EQ(p->DataView(), view);
      p->SetModalResult(mrOk);
      return;
    }
    if (auto* q = dynamic_cast<TdaQueryDesignerForm*>(r.Subject)) {
      shown.push_back(q->Caption());
      EXPECT_EQ(q->CurrentPage(), q->FindPage<TdaFieldPage>()) << "tool 3 opens the Fields tab";
      TestKit::Click(q->btnCancel);
    }
  });
  const std::vector<TControl*>& tools = window->ToolbarControls();
  TestKit::Click(tools[0]);  // Preview
  TestKit::ProcessMessages();
  EXPECT_EQ(shown, (std::vector<String>{"preview"}));
  TestKit::Click(tools[3]);  // Fields
  TestKit::ProcessMessages();
  EXPECT_EQ(shown, (std::vector<String>{"preview", "Query Designer"}));
  EXPECT_EQ(view->SelectedTool(), 3);
}

TEST_F(DataPage, ChangedDataSettingsPutTheViewsOutOfStepAndGoBackToTheDesigner) {
  auto* dictionary = new TppDataDictionary(form.get());
  dictionary->SetUserName("ShopDictionary");
  auto* view = NewView("customer", {"CustNo"});
  OnTheShop();
  Open();
  window->AllowDataSettingsChange = true;
  Enter();
  bool useDictionary = false;
  int shown = 0;
  TModalResponderScope user([&](TModalRequest& r) {
    auto* d = dynamic_cast<TdaDataSettingsDialog*>(r.Subject);
    if (!d) return;
    ++shown;
    if (useDictionary) TestKit::Click(d->lblUseDataDictionary);
    TestKit::Click(d->btnOK);
  });
  TMenuItem* command = Page()->FileCommand(daFileDataSettings);
  // Entering the page handed the designer's settings to the views; unchanged, they stay.
  view->SetOutOfSync(false);
  command->Click();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(view->OutOfSync());
  useDictionary = true;
  command->Click();
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(view->OutOfSync());
  EXPECT_TRUE(Page()->DataSettings()->UseDataDictionary());
  EXPECT_FALSE(designerSettings.UseDataDictionary());
  Leave();
  EXPECT_TRUE(designerSettings.UseDataDictionary());
  EXPECT_EQ(designerSettings.DataDictionary(), dictionary);
}

// Entering hands the designer's data settings to the page; the views go out of step only when
// that changes them, as when the session tells the type of a database kept as dtOther.
TEST_F(DataPage, EnteringPutsTheViewsOutOfStepOnlyWhenTheSettingsChange) {
  auto* view = NewView("customer", {"CustNo"});
  Open();
  struct Case {
    const char* name;
    const char* session;
    TppDatabaseType type;
    bool outOfStep;
  };
  const Case cases[] = {
      {"a known type", "ADSSession", dtADS, false},
      {"dtOther that the session cannot tell", "NoSuchSession", dtOther, false},
      {"dtOther that the session tells", "ADSSession", dtOther, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    designerSettings.SetSessionType(c.session);
    designerSettings.SetDatabaseName("Shop");
    designerSettings.SetDatabaseType(c.type);
    view->SyncWithSQL();
    ASSERT_FALSE(view->OutOfSync());
    Enter();
    EXPECT_EQ(view->OutOfSync(), c.outOfStep);
    Leave();
  }
}

// The data view windows stand on the workspace with a frame of their own: a caption bar showing
// the view, by which the user moves them, and the links hear of the move.
TEST_F(DataPage, AWindowShowsItsViewInItsCaptionBarAndMovesByIt) {
  TdaCustomDataView* view = NewView("customer", {"CustNo", "Company"});
  Place(view, 30, 40, 220, 150);
  Open();
  Enter();
  TdaDataViewToolWin* shown = Page()->GetWindowForDataView(view);
  ASSERT_NE(shown, nullptr);
  const TRect bar = shown->CaptionRect();
  EXPECT_EQ(bar, Rect(4, 4, 216, 18));
  EXPECT_EQ(shown->Caption(), view->GetDescription());
  EXPECT_EQ(shown->FrameInsets(), (TRect{4, 19, 4, 4}));

  struct TMoves : TppCommunicator {
    TMoves() : TppCommunicator(nullptr) { EventNotifies().Include(daEventWindowMoved); }
    void EventNotify(TObject*, Integer aEventID, TraParamList*) override { moves += aEventID == daEventWindowMoved; }
    int moves = 0;
  } link;
  shown->AddLinkNotify(&link);
  // Pressed on the bar past the caption's text, dragged 60 right and 25 down.
  QWidget* w = shown->Widget();
  const QPointF at(bar.Right - 10, bar.Top + 5);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  TdaScrollBox* box = Page()->Workspace();
  const TPoint start = Point(30 + bar.Right - 10, 40 + bar.Top + 5);
  TestKit::MouseMove(box, start.X + 30, start.Y + 10);
  TestKit::MouseMove(box, start.X + 60, start.Y + 25);
  TestKit::MouseUp(box, start.X + 60, start.Y + 25);
  EXPECT_EQ(shown->BoundsRect(), Rect(90, 65, 310, 215));
  EXPECT_EQ(link.moves, 2);
  shown->RemoveLinkNotify(&link);
  Page()->BeforeTemplateSave();
  EXPECT_EQ(view->Left(), 90);
  EXPECT_EQ(view->Top(), 65);
}
