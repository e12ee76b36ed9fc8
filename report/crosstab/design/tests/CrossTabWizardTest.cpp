// The crosstab wizard as a host meets it: the test is the designer's side (it lists the data
// names, a text entry without pipeline first, and hands over a report of its own), the dialog
// shown offscreen and driven with mouse and key events, the report it builds read back, and a
// run over a real table previewed page by page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/SysUtils.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/design/CrossTabControl.h"
#include "report/crosstab/design/CrossTabDesigner.h"
#include "report/crosstab/design/CrossTabDesignStartup.h"
#include "report/crosstab/design/CrossTabWizard.h"
#include "report/crosstab/design/CrossTabWizardDialog.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/tests/SalesCrossTab.h"
#include "report/designer/wizards/LayoutFactory.h"
#include "report/designer/pictures/PageCornerBitmap.h"
#include "report/designer/tests/DesignerWindowBench.h"
#include "report/designer/dialogs/PageSetupDialog.h"
#include "report/designer/tests/DialogRun.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/designer/wizards/NewDialog.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/wizards/ReportStyle.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/engine/SystemVariable.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/Text.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/PipelineTables.h"
#include "report/foundation/Glyphs.h"
#include "report/foundation/PrintDialog.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"
#include "report/preview/PrintPreview.h"

namespace {

// Integer midpoint of a cell, in the same coordinates as the element's Left and Top; the drags
// below use it as a position on the diagram's paint box. A cell at Left 10 with Width 25 gives X
// 22, the half pixel dropped.
TPoint CellCentre(const TppElement* e) { return TPoint{e->Left + e->Width / 2, e->Top + e->Height / 2}; }

// The designer's side of a run: the data names and the report to fill.
class TCrossTabHost : public TObject {
  KOVAR_CLASS(TCrossTabHost, TObject)
  TCrossTabHost() = default;
  // Each name travels with its pipeline as the list's object, so the dialog gets the pipeline from
  // the entry itself. An entry with a null object is a choice without data, and the order of Names
  // is the order of the list.
  void GetDataNames(TObject*, TStrings* aList) {
    for (const auto& [name, pipeline] : Names) aList->AddObject(name, pipeline);
  }
  // The request is recorded before the report is handed over, so a test can tell "asked, but no
  // report given" from "not asked at all". aReport is set even when Report is null.
  void CreateReport(TObject*, const String& aDataName, TppCustomReport*& aReport) {
    Asked.push_back(aDataName);
    aReport = Report;
  }
  // Keeps each name in the order it was asked about and refuses just the one equal to Refused. The
  // tests read Validated to see how many times the dialog asked, not only what came of it.
  void ValidateName(TObject*, const String& aName, bool& aValid) {
    Validated.push_back(aName);
    aValid = aName != Refused;
  }
  std::vector<std::pair<String, TObject*>> Names;
  std::vector<String> Asked, Validated;
  // Held, not owned: the report belongs to the component it was created with, which must outlive
  // the run that fills it.
  TppCustomReport* Report = nullptr;
  String Refused;
};

// Pixels of two bitmaps, equal in size and content.
bool SamePicture(TBitmap* a, TBitmap* b) {
  // A zero width counts as a difference, so two empty bitmaps do not pass as the same picture when
  // both failed to load.
  if (a->Width() != b->Width() || a->Height() != b->Height() || a->Width() == 0) return false;
  for (Integer y = 0; y < a->Height(); ++y)
    for (Integer x = 0; x < a->Width(); ++x)
      if (a->Canvas()->Pixel(x, y) != b->Canvas()->Pixel(x, y)) return false;
  return true;
}

// Builds a fresh bitmap from the picture class and compares it pixel by pixel with what the image
// control holds, so it checks what is drawn and not which object or class the control was given.
bool Shows(TImage* aImage, TClass aPicture) {
  std::unique_ptr<TBitmap> expected = TppMetaBitmap::CreateBitmap(aPicture);
  return SamePicture(aImage->Picture()->Bitmap(), expected.get());
}

template <class T>
std::vector<T*> ComponentsIn(TppBand* aBand) {
  // Collects the band's objects of class T, or of a class derived from it, in the band's own
  // order. A null band gives an empty list, so a caller can pass FindBand's result directly and
  // check the size without testing for the band first.
  std::vector<T*> found;
  for (int i = 0; aBand && i < aBand->GetObjectCount(); ++i)
    if (auto* c = dynamic_cast<T*>(aBand->GetObject(i))) found.push_back(c);
  return found;
}

// The field chosen in the panel's list and dragged onto the diagram's cell.
void DragFieldOnto(TppCrossTabDesigner* aPanel, const char* alias, const TppElement* target) {
  TppReportListView* list = aPanel->FieldList();
  // The selection is cleared first, so an alias that is not listed leaves nothing selected and the
  // assertion below fires; otherwise a field selected earlier would be dragged in its place. That
  // assertion leaves this helper only, and the calling test runs on.
  list->SetSelected(nullptr);
  for (int i = 0; i < list->Items()->Count(); ++i)
    if (list->Items()->Item(i)->Caption() == alias) list->SetSelected(list->Items()->Item(i));
  ASSERT_NE(list->Selected(), nullptr) << alias;
  TPaintBox* box = aPanel->Diagram()->PaintBox();
  const TPoint b = CellCentre(target);
  // The order matters: the pointer is put over the list, the drag begins at once without waiting
  // for a movement threshold, the move with the left button held carries it to the cell, and the
  // release there drops the field.
  TestKit::MouseMove(list, 5, 5);
  list->BeginDrag(true);
  TestKit::MouseMove(box, b.X, b.Y, {ssLeft});
  TestKit::MouseUp(box, b.X, b.Y);
}

// The wizard's run with the test as host and as the user of its dialog.
class WizardRun {
 public:
  // The wizard is created under aOwner, while both events keep the address of the member host.
  // Execute may therefore be called only while this object is alive and has not been moved.
  explicit WizardRun(TComponent* aOwner) : wizard(new TppCrossTabWizard(aOwner)) {
    wizard->OnGetDataNames = TppGetDataNamesEvent(&host, &TCrossTabHost::GetDataNames);
    wizard->OnCreateReport = TppCreateReportEvent(&host, &TCrossTabHost::CreateReport);
  }

  // Executes the wizard; `drive` works the dialog and closes it, message boxes are recorded
  // and answered OK.
  bool Execute(const std::function<void(TppCrossTabWizardDialog*)>& drive) {
    // Counted afresh for each run, so the check at the end speaks of this run alone. The recorded
    // messages are not cleared: a second Execute on the same object adds to those of the first.
    shown = 0;
    // One responder serves both the wizard's dialog and the message boxes it raises. A click
    // inside `drive` can bring up a message, which enters this same function again while the
    // dialog's call is still in progress; the message branch records it, answers OK, and `drive`
    // goes on.
    TModalResponderScope responder([&](TModalRequest& r) {
      if (auto* dialog = dynamic_cast<TppCrossTabWizardDialog*>(r.Subject)) {
        ++shown;
        this->dialog = dialog;
        drive(dialog);
        // The dialog pointer is valid only while `drive` runs. Clearing it here keeps later code
        // from using a dialog whose run is over.
        this->dialog = nullptr;
        return;
      }
      if (r.Kind == mkMessage) {
        messages.push_back(r.Text);
        messageButtons.push_back(r.Buttons);
        r.Result = mrOk;
      }
    });
    // An ASSERT that fails inside `drive` returns from that function only, so the wizard still
    // comes back here and the result is passed on. Tests therefore check the result, or what was
    // built, after the run as well.
    const bool result = wizard->Execute();
    EXPECT_EQ(shown, 1) << "the dialog appeared";
    return result;
  }

  // This and the helpers built on it read the current dialog, so they may be called only from
  // inside `drive`.
  TppCrossTabDesigner* Panel() const { return dialog->Designer(); }
  TppCrossTabControl* Diagram() const { return Panel()->Diagram(); }

  // The field chosen in the panel's list and dragged onto the diagram's cell.
  void DragField(const char* alias, const TppElement* target) { DragFieldOnto(Panel(), alias, target); }
  // The captions in the order the list shows them, so a comparison also checks the order of the
  // fields.
  std::vector<String> Listed() const {
    std::vector<String> names;
    TppReportListView* list = Panel()->FieldList();
    for (int i = 0; i < list->Items()->Count(); ++i) names.push_back(list->Items()->Item(i)->Caption());
    return names;
  }
  // The data name chosen in the focused drop-down list by typing its first letter, as a user
  // would (the names start differently).
  void ChooseDataName(const String& aText) {
    // Focus comes first, as the typed letter goes to the focused control. For "(none)" the
    // character typed is the opening bracket. The check on the text stops the helper if the letter
    // found another entry.
    TComboBox* combo = dialog->cbxDataName;
    TestKit::Focus(combo);
    // A letter typed within the keyboard interval of the one before continues its search.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    TestKit::TypeText(aText.substr(0, 1));
    ASSERT_EQ(combo->Text(), aText);
  }

  TCrossTabHost host;
  TppCrossTabWizard* wizard;
  TppCrossTabWizardDialog* dialog = nullptr;
  std::vector<String> messages;
  std::vector<Integer> messageButtons;
  int shown = 0;
};

// Each test gets a pipeline with four sales rows, a second one without rows, an empty report and a
// wizard run whose host offers both pipelines. All of the components hang on owner_, so one reset
// removes them together.
class CrossTabWizardTest : public ::testing::Test {
 protected:
  // The GUI application is made first, then the design library is started, and only then are
  // components created, since the bitmaps, controls and crosstabs used by the tests depend on
  // both.
  void SetUp() override {
    EnsureGuiApplication();
    InitializeCrossTabDesignLibrary();
    owner_ = std::make_unique<TComponent>(nullptr);
    sales_ = new TppRowsPipeline(owner_.get());
    sales_->SetName("Sales");
    sales_->SetUserName("Sales");
    UseSales(sales_, FourSales());
    other_ = new TppRowsPipeline(owner_.get());
    other_->SetName("Other");
    other_->SetUserName("Other");
    report_ = new TppReport(owner_.get());
    report_->SetName("ppReport1");
    run_ = std::make_unique<WizardRun>(owner_.get());
    // The positions matter to the tests: "(none)" is entry 0, "Sales" entry 1, which the dialog
    // preselects, and "Other" entry 2. The three first characters differ, as ChooseDataName needs.
    run_->host.Names = {{"(none)", nullptr}, {"Sales", sales_}, {"Other", other_}};
    run_->host.Report = report_;
  }
  void TearDown() override {
    // The reverse of SetUp: the run goes first, then the owner with the wizard, report and
    // pipelines, then whatever is still queued is processed, and only then is the library shut
    // down. Finalizing earlier would leave crosstab objects alive without their library.
    run_.reset();
    owner_.reset();
    TestKit::ProcessMessages();
    FinalizeCrossTabDesignLibrary();
  }

  std::unique_ptr<TComponent> owner_;
  TppRowsPipeline* sales_ = nullptr;
  TppRowsPipeline* other_ = nullptr;
  TppReport* report_ = nullptr;
  std::unique_ptr<WizardRun> run_;
};

}  // namespace

// (That the last shutdown removes it is the start-up program's case: here other tests keep the
// library started.)
TEST_F(CrossTabWizardTest, ItIsListedAsAReportWizardWithTheReportWizardsPicture) {
  TStringList list;
  // Only entries registered under the report wizard class are put in the list. The class is then
  // read from the entry found by name, which ties the visible description to the class that will
  // be run.
  GetRegisteredWizards(&list, TppCustomReportWizard::StaticClass());
  const int index = list.IndexOf("CrossTab Wizard");
  ASSERT_GE(index, 0);
  EXPECT_EQ(ppWizardClassOfEntry(&list, index)->Class, TppCrossTabWizard::StaticClass());
  EXPECT_EQ(TppCrossTabWizard::GetDescription(TppCrossTabWizard::StaticClass()), ppLoadStr(678));
  std::unique_ptr<TBitmap> glyph = TppCrossTabWizard::GetGlyph(TppCrossTabWizard::StaticClass());
  std::unique_ptr<TBitmap> reportWizard = ppLoadBitmap("PPREPORTWIZARD");
  ASSERT_NE(glyph, nullptr);
  EXPECT_TRUE(SamePicture(glyph.get(), reportWizard.get()));
}

// One run walks forward to the last page and back to the first before it is cancelled; a second
// run uses the same wizard with its properties changed. The numbered messages are compared with
// the loaded resource, so the checks follow the text table and not a copy of it.
TEST_F(CrossTabWizardTest, ThePagesChooseThePipelineGuardTheLayoutAndAskForTheTitle) {
  EXPECT_EQ(run_->wizard->Orientation(), 1) << "landscape at creation";
  const bool result = run_->Execute([&](TppCrossTabWizardDialog* d) {
    WizardRun& r = *run_;
    // The texts are the report writer's messages.
    const std::pair<String, int> texts[] = {
        {d->Caption(), 678},           {d->btnCancel->Caption(), 5},          {d->btnFinish->Caption(), 609},
        {d->lblPage1SelectFields->Caption(), 680}, {d->lblPage1DataName->Caption(), 606},
        {d->gbxOrientation->Caption(), 217},       {d->rdbSimplePortrait->Caption(), 148},
        {d->rdbSimpleLandscape->Caption(), 147},   {d->lblDescription->Caption(), 617},
        {d->lblPage5ThatsAll->Caption(), 625},     {d->lblPage5Preview->Caption(), 607},
        {d->rdbPreview->Caption(), 618},           {d->rdbDesign->Caption(), 613}};
    for (const auto& [text, message] : texts) EXPECT_EQ(text, ppLoadStr(message)) << message;
    EXPECT_EQ(d->Caption(), "CrossTab Wizard");
    // Next and Back are checked literally because the dialog adds the arrow signs itself: the
    // message holds the word alone, as the German test below shows with "Weiter" becoming "Weiter
    // >".
    EXPECT_EQ(d->btnNext->Caption(), "Next >");
    EXPECT_EQ(d->btnBack->Caption(), "< Back");

    // The wizard's data name is not listed: the second entry is chosen, its pipeline given.
    EXPECT_EQ(d->nbkWizard->PageIndex(), 0);
    EXPECT_EQ(d->cbxDataName->Items()->Count(), 3);
    // Entry 0 has no pipeline, so preselecting entry 1 lets a user press Next straight away. The
    // wizard's data name and the panel's crosstab must already agree with the list before anything
    // is chosen.
    EXPECT_EQ(d->cbxDataName->ItemIndex(), 1);
    EXPECT_EQ(r.wizard->DataName(), "Sales");
    EXPECT_EQ(r.Panel()->CrossTab()->DataPipeline(), sales_);
    EXPECT_FALSE(d->btnBack->Enabled());
    EXPECT_TRUE(d->btnNext->Enabled());
    EXPECT_TRUE(d->btnFinish->Enabled());

    // The text entry has no pipeline: the panel's crosstab has none, and Next says so and stays.
    r.ChooseDataName("(none)");
    EXPECT_EQ(r.wizard->DataName(), "(none)");
    EXPECT_EQ(r.Panel()->CrossTab()->DataPipeline(), nullptr);
    // The message is raised and answered within this click, so it is in the list by the next line.
    // The page index checked afterwards shows that the refusal left the dialog on its first page.
    TestKit::Click(d->btnNext);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "Data must be selected before continuing");
    EXPECT_EQ(r.messageButtons[0], static_cast<Integer>(TMsgDlgButtons{mbOK}.Bits()));
    EXPECT_EQ(d->nbkWizard->PageIndex(), 0);

    // Going through "Other" shows that each new choice rebinds the panel's crosstab. "Sales" is
    // chosen again at the end because the field list checked on the next page is that of its rows.
    r.ChooseDataName("Other");
    EXPECT_EQ(r.Panel()->CrossTab()->DataPipeline(), other_);
    r.ChooseDataName("Sales");
    // The picture follows the orientation buttons.
    EXPECT_TRUE(d->rdbSimpleLandscape->Checked());
    // Landscape is checked before and after a visit to portrait, so the picture must follow the
    // buttons in both directions and not just change once.
    EXPECT_TRUE(Shows(d->imgOrientation, TppLandscapeBitmap::StaticClass()));
    EXPECT_TRUE(Shows(d->imgSelectFields, TppWizardFieldsBitmap::StaticClass()));
    TestKit::Click(d->rdbSimplePortrait);
    EXPECT_EQ(r.wizard->Orientation(), 0);
    EXPECT_TRUE(Shows(d->imgOrientation, TppPortraitBitmap::StaticClass()));
    TestKit::Click(d->rdbSimpleLandscape);
    EXPECT_EQ(r.wizard->Orientation(), 1);
    EXPECT_TRUE(Shows(d->imgOrientation, TppLandscapeBitmap::StaticClass()));

    TestKit::Click(d->btnNext);
    // Still the one message from the earlier refusal: this time Next moved on without a word.
    EXPECT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(d->nbkWizard->PageIndex(), 1);
    // The size belongs to the page: 800 by 500 for the diagram, 500 by 400 for the last page, and
    // 800 wide again when Back returns to the diagram.
    EXPECT_EQ(d->Width(), 800);
    EXPECT_EQ(d->Height(), 500);
    EXPECT_EQ(r.Listed(), (std::vector<String>{"REGION", "CITY", "Q"}));
    EXPECT_TRUE(d->btnBack->Enabled());
    EXPECT_TRUE(d->btnNext->Enabled());

    TestKit::Click(d->btnNext);
    EXPECT_EQ(d->nbkWizard->PageIndex(), 2);
    EXPECT_EQ(d->Width(), 500);
    EXPECT_EQ(d->Height(), 400);
    EXPECT_EQ(d->edtDescription->Text(), "Sales-1 Report");
    EXPECT_EQ(d->ActiveControl(), d->edtDescription);
    EXPECT_TRUE(d->edtDescription->Visible());
    // The last page has nowhere further to go, so Next is off, while Finish is on here as it was
    // on the first page.
    EXPECT_FALSE(d->btnNext->Enabled());
    EXPECT_TRUE(d->btnFinish->Enabled());

    TestKit::Click(d->btnBack);
    EXPECT_EQ(d->nbkWizard->PageIndex(), 1);
    EXPECT_EQ(d->Width(), 800);
    TestKit::Click(d->btnBack);
    EXPECT_EQ(d->nbkWizard->PageIndex(), 0);
    EXPECT_EQ(d->ActiveControl(), d->cbxDataName);
    TestKit::Click(d->btnCancel);
  });
  EXPECT_FALSE(result) << "cancelled";
  // The host is asked for a report only on Finish. A cancelled run must leave the host's report
  // without bands and the wizard without a report.
  EXPECT_TRUE(run_->host.Asked.empty()) << "nothing asked for, nothing built";
  EXPECT_EQ(report_->BandCount(), 0);
  EXPECT_EQ(run_->wizard->GetReport(), nullptr);
  EXPECT_EQ(run_->wizard->GetReportText(), "");

  // A listed data name is chosen; without the title prompt the finish page focuses Preview.
  run_->wizard->SetDataName("Other");
  // The same wizard runs again, so what is set on it now must reach the new dialog: "Other" is
  // entry 2 in the host's list, and with the title prompt off the edit and its label are hidden
  // and focus goes to the first choice left.
  run_->wizard->AskForTitle = false;
  run_->Execute([&](TppCrossTabWizardDialog* d) {
    EXPECT_EQ(d->cbxDataName->ItemIndex(), 2);
    EXPECT_EQ(run_->Panel()->CrossTab()->DataPipeline(), other_);
    EXPECT_FALSE(d->edtDescription->Visible());
    EXPECT_FALSE(d->lblDescription->Visible());
    TestKit::Click(d->btnNext);
    TestKit::Click(d->btnNext);
    EXPECT_EQ(d->ActiveControl(), d->rdbPreview);
    TestKit::Click(d->btnCancel);
  });
}

// Follows a crosstab from the dialog's panel into the report: fields are dragged to the diagram,
// the definitions are copied for comparison, and after Finish the page setup, title, footer
// variables and detail band are read back from the host's report.
TEST_F(CrossTabWizardTest, FinishBuildsTheReportTheHostHandedOver) {
  TppCrossTab* panelCrossTab = nullptr;
  std::unique_ptr<TppCrossTab> expected;
  const bool result = run_->Execute([&](TppCrossTabWizardDialog* d) {
    WizardRun& r = *run_;
    TestKit::Click(d->btnNext);
    r.DragField("REGION", r.Diagram()->NewColumn());
    r.DragField("CITY", r.Diagram()->NewRow());
    r.DragField("Q", r.Diagram()->NewValue());
    // This pointer is used only while the dialog is up. What must be compared after the run is
    // copied into `expected`, which has no owner and is freed by its own pointer.
    panelCrossTab = r.Panel()->CrossTab();
    ASSERT_EQ(panelCrossTab->ColumnDefCount(), 1);
    ASSERT_EQ(panelCrossTab->RowDefCount(), 1);
    ASSERT_EQ(panelCrossTab->ValueDefCount(), 1);
    // A format is set by hand so that the later check proves the built crosstab carries the
    // definitions' properties and not just their field names.
    panelCrossTab->ValueDefs(0)->SetDisplayFormat("#,0.00");
    expected = std::make_unique<TppCrossTab>(nullptr);
    expected->Assign(panelCrossTab);
    TestKit::Click(d->btnNext);
    TestKit::Click(d->rdbPreview);
    TestKit::Click(d->btnFinish);
  });
  ASSERT_TRUE(result);
  EXPECT_EQ(run_->host.Asked, (std::vector<String>{"Sales"}));
  EXPECT_EQ(run_->wizard->GetReport(), report_);
  // Kind 2 stands for the Preview choice; the runs that leave the design choice alone end with
  // kind 1.
  EXPECT_EQ(run_->wizard->ResultKind(), 2);
  EXPECT_EQ(run_->wizard->ReportName(), "Sales-1 Report");

  EXPECT_EQ(report_->PrinterSetup()->Orientation(), poLandscape);
  EXPECT_EQ(report_->PassSetting(), psTwoPass);
  // Only the crosstab is bound to the pipeline. The report itself has none, so it does not step
  // through the rows.
  EXPECT_EQ(report_->DataPipeline(), nullptr);
  EXPECT_TRUE(report_->AutoStop());
  TppBand* header = report_->FindBand(ppBandKindNo::Header);
  TppBand* detail = report_->FindBand(ppBandKindNo::Detail);
  TppBand* footer = report_->FindBand(ppBandKindNo::Footer);
  ASSERT_NE(header, nullptr);
  ASSERT_NE(detail, nullptr);
  ASSERT_NE(footer, nullptr);

  // Without a title band the title goes to the header: the data name, as the host has no template.
  const std::vector<TppLabel*> labels = ComponentsIn<TppLabel>(header);
  ASSERT_EQ(labels.size(), 1u);
  TppLabel* title = labels[0];
  EXPECT_EQ(title->Caption(), "Sales");
  EXPECT_EQ(title->Font()->Name(), "ARIAL");
  EXPECT_EQ(title->Font()->Size(), 16);
  EXPECT_EQ(title->Font()->Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(title->spTop(), 5);
  EXPECT_EQ(title->spLeft(), 5);
  EXPECT_TRUE(title->AutoSize());
  EXPECT_TRUE(title->Transparent());

  // Without a summary band the variables go to the footer.
  const std::vector<TppSystemVariable*> variables = ComponentsIn<TppSystemVariable>(footer);
  ASSERT_EQ(variables.size(), 2u);
  EXPECT_EQ(variables[0]->VarType(), vtPrintDateTime);
  EXPECT_EQ(variables[0]->spLeft(), 5);
  EXPECT_EQ(variables[1]->VarType(), vtPageSetDesc);
  EXPECT_EQ(variables[1]->Alignment(), taRightJustify);
  // A width of zero could satisfy the edge check below, so the width is checked first. The
  // variable must then end 5 units before the band's right edge: in a band 200 wide, left plus
  // width is 195.
  EXPECT_GT(variables[1]->spWidth(), 0);
  EXPECT_EQ(variables[1]->spLeft() + variables[1]->spWidth(), footer->GetSpWidth() - 5);
  for (TppSystemVariable* variable : variables) {
    EXPECT_EQ(variable->spTop(), 5);
    EXPECT_TRUE(variable->Transparent());
    EXPECT_EQ(variable->Font()->Name(), ppSerifFontName);
    EXPECT_EQ(variable->Font()->Size(), 10);
  }

  // The detail band holds the panel's crosstab and is one pixel taller.
  const std::vector<TppCrossTab*> crossTabs = ComponentsIn<TppCrossTab>(detail);
  ASSERT_EQ(crossTabs.size(), 1u);
  TppCrossTab* built = crossTabs[0];
  EXPECT_EQ(built->DataPipeline(), sales_);
  ASSERT_EQ(built->ColumnDefCount(), 1);
  ASSERT_EQ(built->RowDefCount(), 1);
  ASSERT_EQ(built->ValueDefCount(), 1);
  EXPECT_EQ(built->ColumnDefs(0)->FieldAlias(), "REGION");
  EXPECT_EQ(built->RowDefs(0)->FieldAlias(), "CITY");
  EXPECT_EQ(built->ValueDefs(0)->FieldAlias(), "Q");
  EXPECT_EQ(built->ValueDefs(0)->DisplayFormat(), "#,0.00");
  // The totals are compared with the copy taken from the panel, so the test holds whatever number
  // of grand totals a crosstab starts with.
  EXPECT_EQ(built->ColumnGrandTotalCount(), expected->ColumnGrandTotalCount());
  EXPECT_EQ(built->RowGrandTotalCount(), expected->RowGrandTotalCount());
  EXPECT_EQ(detail->GetSpHeight(), built->spHeight() + 1);
}

// Calls BuildReport directly on a fresh report for each case, with no dialog or host. The table
// varies the source of the caption and the bands present, and the checks look both where an item
// should be and where it should not.
TEST_F(CrossTabWizardTest, BuildingPlacesTitleAndVariablesByTheBandsAndNamesTheTitle) {
  // No dialog: the title and variables only. Caption from the template, else the data name,
  // else the report's user name; title and summary bands taken when there are.
  const struct {
    const char* templateFile;
    const char* templateRecord;  // the database name, saving to a database when set
    const char* dataName;
    bool titleBand, summaryBand;
    Byte orientation;
    const char* caption;
  } cases[] = {
      {"Payroll.rtm", "", "Sales", false, false, 0, "Payroll.rtm"},
      {"Payroll.rtm", "Monthly Costs", "Sales", false, false, 0, "Monthly Costs"},
      {"", "", "Sales", true, true, 1, "Sales"},
      {"", "", "", false, false, 0, "Report"},
  };
  // In the second case both a file name and a record name are given, and saving to the database
  // makes the record win: "Monthly Costs". In the last case there is neither template nor data
  // name, so the caption falls to "Report".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    // Declared before the wizard and owning the report, so at the end of each turn the wizard goes
    // first and the report after it. Nothing carries over to the next case.
    TComponent form(nullptr);
    auto* report = new TppReport(&form);
    report->SetName("ppReport2");
    report->Template()->SetFileName(c.templateFile);
    if (*c.templateRecord) {
      report->Template()->SetSaveTo(stDatabase);
      report->Template()->DatabaseSettings()->SetName(c.templateRecord);
    }
    if (c.titleBand) report->NewBandOfKind(ppBandKindNo::Title)->SetReport(report);
    if (c.summaryBand) report->NewBandOfKind(ppBandKindNo::Summary)->SetReport(report);
    TppCrossTabWizard wizard(nullptr);
    // The data name and orientation must be set before BuildReport, which takes the caption and
    // the page setup from them.
    wizard.SetDataName(c.dataName);
    wizard.SetOrientation(c.orientation);
    wizard.BuildReport(report);
    EXPECT_EQ(wizard.GetReportText(), *c.templateRecord ? c.templateRecord : c.templateFile);
    EXPECT_EQ(report->PrinterSetup()->Orientation(), c.orientation ? poLandscape : poPortrait);
    TppBand* titleBand = report->FindBand(c.titleBand ? ppBandKindNo::Title : ppBandKindNo::Header);
    TppBand* variableBand = report->FindBand(c.summaryBand ? ppBandKindNo::Summary : ppBandKindNo::Footer);
    ASSERT_EQ(ComponentsIn<TppLabel>(titleBand).size(), 1u);
    EXPECT_EQ(ComponentsIn<TppLabel>(titleBand)[0]->Caption(), c.caption);
    EXPECT_EQ(ComponentsIn<TppSystemVariable>(variableBand).size(), 2u);
    // Checks that the item was not placed twice: with a title band the header has no label, with a
    // summary band the footer has no variables. A band that does not exist counts as empty here.
    EXPECT_EQ(ComponentsIn<TppLabel>(report->FindBand(ppBandKindNo::Header)).size(), c.titleBand ? 0u : 1u);
    EXPECT_EQ(ComponentsIn<TppSystemVariable>(report->FindBand(ppBandKindNo::Footer)).size(), c.summaryBand ? 0u : 2u);
  }
}

// Four runs of one wizard: the host gives no report, the title is refused once and then accepted,
// Finish is pressed on the first page, and Cancel is pressed. What the host recorded shows which
// of its events each run reached.
TEST_F(CrossTabWizardTest, WithoutAReportFromTheHostNothingIsBuiltAndARefusedTitleKeepsTheDialogOpen) {
  run_->host.Report = nullptr;
  EXPECT_FALSE(run_->Execute([&](TppCrossTabWizardDialog* d) { TestKit::Click(d->btnFinish); }));
  EXPECT_EQ(run_->host.Asked.size(), 1u) << "the host was asked";
  EXPECT_EQ(run_->wizard->GetReport(), nullptr);

  // The validate-name handler refuses "Draft": the dialog stays until the title is another.
  run_->host.Report = report_;
  run_->host.Refused = "Draft";
  run_->wizard->OnValidateName = TppValidateNameEvent(&run_->host, &TCrossTabHost::ValidateName);
  const bool result = run_->Execute([&](TppCrossTabWizardDialog* d) {
    TestKit::Click(d->btnNext);
    TestKit::Click(d->btnNext);
    // Typed text goes to the focused control, and the proposed title is cleared first; otherwise
    // "Draft" would be mixed with it and the refusal would not match.
    TestKit::Focus(d->edtDescription);
    d->edtDescription->SetText("");
    TestKit::TypeText("Draft");
    TestKit::Click(d->btnFinish);
    // The responder stands where the modal loop would be, so the test asks the question itself. A
    // refused name makes the answer false, and the modal result is then put back to none, as the
    // dialog stays open and the next Finish must set it anew.
    EXPECT_FALSE(d->CloseQuery()) << "the modal loop asks this before closing";
    d->SetModalResult(mrNone);
    d->edtDescription->SetText("");
    TestKit::TypeText("Costs");
    TestKit::Click(d->btnFinish);
  });
  EXPECT_TRUE(result);
  // Exactly one question for each attempt, in order. A second validation of the same title would
  // show here as an extra entry.
  EXPECT_EQ(run_->host.Validated, (std::vector<String>{"Draft", "Costs"}));
  EXPECT_EQ(run_->wizard->ResultKind(), 1) << "Modify the report's design";
  EXPECT_EQ(run_->wizard->GetReport(), report_);
  // Finish is there on the first page too: the report gets the panel's crosstab as it is, empty.
  run_->wizard->OnValidateName = nullptr;
  // A second report, because report_ already holds the crosstab from the run before and the count
  // of one below would not hold for it.
  auto* early = new TppReport(owner_.get());
  run_->host.Report = early;
  EXPECT_TRUE(run_->Execute([&](TppCrossTabWizardDialog* d) { TestKit::Click(d->btnFinish); }));
  const std::vector<TppCrossTab*> empty = ComponentsIn<TppCrossTab>(early->FindBand(ppBandKindNo::Detail));
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0]->DataPipeline(), sales_) << "the preselected pipeline";
  // The counts cannot be negative, so a sum of zero means that each of the three is zero.
  EXPECT_EQ(empty[0]->ColumnDefCount() + empty[0]->RowDefCount() + empty[0]->ValueDefCount(), 0);

  // Cancel asks nothing of the handler.
  run_->wizard->OnValidateName = TppValidateNameEvent(&run_->host, &TCrossTabHost::ValidateName);
  // Emptied because it still holds "Draft" and "Costs" from the earlier run, which would hide
  // whether Cancel asked anything.
  run_->host.Validated.clear();
  run_->Execute([&](TppCrossTabWizardDialog* d) { TestKit::Click(d->btnCancel); });
  EXPECT_TRUE(run_->host.Validated.empty());
}

TEST_F(CrossTabWizardTest, TheDialogSpeaksTheLanguageOfTheLoadedModules) {
  // The process number in the folder's name keeps test programs running side by side from writing
  // to each other's module.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kovar-crosstabwizard-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The stream is a temporary that closes at the end of this statement, so the module is complete
  // on disk before the language is changed. Its keys are the message numbers plus 43000: 43678 is
  // message 678, the dialog's caption.
  std::ofstream(folder / "rwPrint.deu", std::ios::binary)
      << "KOVAR LANGUAGE MODULE 1\r\n43678=Kreuztabellen-Assistent\r\n43614=Weiter\r\n43600=Zurueck\r\n"
         "43609=Fertig\r\n43679=Bitte zuerst Daten waehlen\r\n43618=Vorschau\r\n";
  TppResourceManager& manager = ppGetResourceManager();
  // Kept so the shared manager can be put back after the run; the other tests in this program
  // expect the default texts.
  const std::vector<String> folders = manager.ModuleFolders();
  manager.SetModuleFolders({folder.string()});
  ASSERT_TRUE(manager.ChangeLanguage(lgGerman));
  std::vector<String> texts;
  // With just the entry that has no pipeline, Next must bring up the "select data" message, which
  // the module also translates.
  run_->host.Names = {{"(none)", nullptr}};
  run_->Execute([&](TppCrossTabWizardDialog* d) {
    texts = {d->Caption(), d->btnNext->Caption(), d->btnBack->Caption(), d->btnFinish->Caption(),
             d->rdbPreview->Caption(), d->btnCancel->Caption()};
    TestKit::Click(d->btnNext);
    TestKit::Click(d->btnCancel);
  });
  manager.ChangeLanguage(lgDefault);
  manager.SetModuleFolders(folders);
  std::filesystem::remove_all(folder);
  // Compared after the default language is restored, from texts copied while the dialog was up.
  // "Cancel" stays English because the module has no line for it, which shows that a missing
  // message falls back to the default.
  EXPECT_EQ(texts, (std::vector<String>{"Kreuztabellen-Assistent", "Weiter >", "< Zurueck", "Fertig", "Vorschau",
                                        "Cancel"}));
  EXPECT_EQ(run_->messages, (std::vector<String>{"Bitte zuerst Daten waehlen"}));
}

// ---- end to end over a real table ----

namespace {

// A small GLCOST-shaped ledger in a temporary folder: three cost centres, debits and credits.
class CrossTabWizardOverGlCost : public PipelineTables {
 protected:
  // Centres repeat every 3 rows and credits every 4, so each pairing comes round every 12 rows.
  // Sixty rows are five full rounds: every centre gets 5 credits and 15 debits, and no cell of the
  // crosstab is empty.
  static constexpr int kRows = 60;
  // Row 1 gives CC2, row 2 gives CC3 and row 3 gives CC1.
  static String Centre(int row) { return "CC" + std::to_string(row % 3 + 1); }

  void SetUp() override {
    PipelineTables::SetUp();
    EnsureGuiApplication();
    InitializeCrossTabDesignLibrary();
    Create("GLCOST", GlCostFields());
    ADSHANDLE raw = RawOpen("GLCOST");
    // Each record is appended, filled and written before the next one is started. Amounts begin as
    // whole cents and are divided by 100, so the sums can later be compared as whole cents.
    for (int row = 1; row <= kRows; ++row) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "DEBIT_CREDIT", row % 4 ? "D" : "C");
      Text(raw, "COST_CENTRE", Centre(row));
      Raw(raw, "AMOUNT", LeDouble(static_cast<double>(AmountCents(row)) / 100));
      Raw(raw, "LINE", Le32(row));
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }
  void TearDown() override {
    FinalizeCrossTabDesignLibrary();
    PipelineTables::TearDown();
  }
};

// The texts of a page dump's draw commands, in page order.
std::vector<std::string> TextsOf(const std::string& aDump) {
  std::vector<std::string> texts;
  std::size_t at = 0;
  while ((at = aDump.find(" text=\"", at)) != std::string::npos) {
    at += 7;
    const std::size_t end = aDump.find('"', at);
    texts.push_back(aDump.substr(at, end - at));
    at = end;
  }
  return texts;
}

}  // namespace

// Builds a report through the dialog over a real table, previews it, and compares the figures on
// the page with sums that the database computes itself. The expected values therefore do not come
// from the crosstab's own code.
TEST_F(CrossTabWizardOverGlCost, AWizardRunPreviewsTheCrosstabsSumsTitleDateAndPageSet) {
  auto table = Query("SELECT * FROM GLCOST", "Ledger");
  TComponent form(nullptr);
  TDataSource source(nullptr);
  // The host lists pipelines over open datasets, so their fields are known.
  table->Open();
  TppDBPipeline* pipeline = NewPipelineOver(&form, source, table.get(), "plLedger");
  pipeline->SetUserName("plLedger");
  auto* report = new TppReport(&form);
  report->SetName("ppLedger");
  WizardRun run(&form);
  run.host.Names = {{"(none)", nullptr}, {"plLedger", pipeline}};
  run.host.Report = report;
  ASSERT_TRUE(run.Execute([&](TppCrossTabWizardDialog* d) {
    TestKit::Click(d->rdbSimplePortrait);
    TestKit::Click(d->btnNext);
    run.DragField("COST_CENTRE", run.Diagram()->NewRow());
    run.DragField("DEBIT_CREDIT", run.Diagram()->NewColumn());
    run.DragField("AMOUNT", run.Diagram()->NewValue());
    TestKit::Click(d->btnNext);
    TestKit::Click(d->rdbPreview);
    TestKit::Click(d->btnFinish);
  }));
  ASSERT_EQ(run.wizard->ResultKind(), 2);

  // Previewed as the host would on result kind 2.
  ppRegisterReportDialogs();
  ppInstallPrintFlow();
  report->SetDeviceType("Screen");
  // A modal preview would hold Print until it was closed; without it Print returns and the test
  // can read the page. The messages are then processed so that the preview has done its queued
  // work before its page is dumped.
  report->SetModalPreview(false);
  report->Print();
  TestKit::ProcessMessages();
  auto* preview = dynamic_cast<TppPrintPreview*>(report->PreviewForm());
  ASSERT_NE(preview, nullptr);
  const std::string page = ppDumpPage(preview->Viewer()->GetCurrentPage());
  const std::vector<std::string> texts = TextsOf(page);
  auto has = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
  EXPECT_TRUE(has("plLedger")) << page;
  EXPECT_TRUE(has("Page 1 of 1")) << page;
  // The print date and time: today's date, then the time.
  const std::string today = DateToStr(Date()) + " ";
  // Matches only texts that begin with today's date. The time after it is left out of the
  // comparison because it depends on when the report was printed.
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(today, 0) == 0; }))
      << today << "\n" << page;

  // Every sum of the database's GROUP BY is a figure on the page: the figures read in cents.
  std::set<long long> figures;
  // Commas and dollar signs are dropped, and the text counts only if all that remains is a number:
  // "$1,234.50" becomes 123450 cents, while "CC1" and "Page 1 of 1" are passed over. Rounding to
  // whole cents avoids comparing floating-point values.
  for (const std::string& text : texts) {
    std::string digits;
    for (char ch : text)
      if (ch != ',' && ch != '$') digits += ch;
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (!digits.empty() && end && *end == 0) figures.insert(std::llround(value * 100));
  }
  int compared = 0;
  // The four groupings match the crosstab's cells, row totals, column totals and grand total; the
  // empty one leaves out GROUP BY and sums the whole table.
  for (const char* groupBy : {"COST_CENTRE, DEBIT_CREDIT", "COST_CENTRE", "DEBIT_CREDIT", ""}) {
    SCOPED_TRACE(groupBy);
    const String by = groupBy;
    auto sums = Query("SELECT SUM(AMOUNT) AS A FROM GLCOST" + (by.empty() ? String() : " GROUP BY " + by), "Sums");
    sums->Open();
    for (sums->First(); !sums->Eof(); sums->Next()) {
      const long long cents = std::llround(sums->FieldByName("A")->AsFloat() * 100);
      // The figures are a set, so the count is 1 when the sum is on the page, however many times
      // it appears there, and 0 when it is not.
      EXPECT_EQ(figures.count(cents), 1u) << cents << " in\n" << page;
      ++compared;
    }
    sums->Close();
  }
  // Six cells, three row totals, two column totals and one grand total make 12. Without this check
  // a query that returned no rows would compare nothing and still pass.
  EXPECT_EQ(compared, 3 * 2 + 3 + 2 + 1);
  EXPECT_TRUE(has("CC1") && has("CC2") && has("CC3") && has("C") && has("D")) << page;
  // The preview goes first, while the print flow and dialogs it was opened through are still
  // installed; these are then removed in the reverse of the order in which they were put in.
  delete preview;
  TestKit::ProcessMessages();
  ppSetProducerPrintFlow(nullptr);
  ppUnregisterReportDialogs();
  report->SetDataPipeline(nullptr);
}

// Run by the designer as File > New runs it: the wizard lists the pipelines the report reaches,
// each with its pipeline, so Next leads to the chosen one's fields and Finish binds the crosstab.
class CrossTabWizardInTheDesigner : public DesignerWindowBench {
 protected:
  void SetUp() override {
    DesignerWindowBench::SetUp();
    InitializeCrossTabDesignLibrary();
  }
  void TearDown() override {
    DesignerWindowBench::TearDown();
    // The built crosstab goes while its library is started.
    owner_.DestroyComponents();
    FinalizeCrossTabDesignLibrary();
  }
};

TEST_F(CrossTabWizardInTheDesigner, ListsTheReachablePipelinesAndBuildsTheCrossTabBoundToTheChosenOne) {
  auto* sales = new TppRowsPipeline(&owner_);
  sales->SetName("plSales");
  sales->SetUserName("Sales");
  UseSales(sales, FourSales());
  auto* other = new TppRowsPipeline(&owner_);
  other->SetName("plOther");
  other->SetUserName("Other");
  // The report is bound to "Other" and the user picks "Sales", so the test can tell a choice that
  // was followed from a default that was merely kept.
  report_->SetDataPipeline(other);
  TppDesignerWindow* w = Open();
  std::vector<String> listed, messages, fields;
  int shown = 0;
  {
    // Messages are answered here too, so an unexpected one cannot block the run; it is recorded
    // and reported afterwards. Requests from other forms are left alone.
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        messages.push_back(r.Text);
        r.Result = mrOk;
        return;
      }
      auto* d = dynamic_cast<TppCrossTabWizardDialog*>(r.Subject);
      if (!d) return;
      ++shown;
      for (int i = 0; i < d->cbxDataName->Items()->Count(); ++i) listed.push_back(d->cbxDataName->Items()->Strings(i));
      // The report's own pipeline is the one chosen at first; the user picks Sales.
      EXPECT_EQ(d->cbxDataName->Text(), "Other");
      d->cbxDataName->SetItemIndex(d->cbxDataName->Items()->IndexOf("Sales"));
      // The index is set from code, so the change handler is called by hand to let the dialog take
      // the new pipeline, as it does after a user's pick.
      d->cbxDataName->OnChange(d->cbxDataName);
      TestKit::Click(d->btnNext);
      ASSERT_EQ(d->nbkWizard->PageIndex(), 1) << "Next took the chosen pipeline";
      TppCrossTabDesigner* panel = d->Designer();
      TppReportListView* list = panel->FieldList();
      for (int i = 0; i < list->Items()->Count(); ++i) fields.push_back(list->Items()->Item(i)->Caption());
      DragFieldOnto(panel, "REGION", panel->Diagram()->NewColumn());
      DragFieldOnto(panel, "CITY", panel->Diagram()->NewRow());
      DragFieldOnto(panel, "Q", panel->Diagram()->NewValue());
      TestKit::Click(d->btnNext);
      TestKit::Click(d->rdbDesign);
      TestKit::Click(d->btnFinish);
    });
    // Returns when the wizard has finished, so what it built can be read right after the block,
    // once the responder is gone.
    w->Files().RunWizard(ppWizardClass<TppCrossTabWizard>());
  }
  ASSERT_EQ(shown, 1) << "the wizard's dialog";
  // The message after the check is put together only when the check fails, so front() is not
  // called on an empty list.
  EXPECT_TRUE(messages.empty()) << messages.front();
  // Sorted because the order in which the designer lists its pipelines is not what is tested. The
  // exact comparison also shows that there is no entry without a pipeline here, unlike in the test
  // host's list.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<String>{"Other", "Sales"}));
  EXPECT_EQ(fields, (std::vector<String>{"REGION", "CITY", "Q"}));
  const std::vector<TppCrossTab*> built = ComponentsIn<TppCrossTab>(report_->FindBand(ppBandKindNo::Detail));
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0]->DataPipeline(), sales);
  EXPECT_EQ(built[0]->ValueDefCount(), 1);
  EXPECT_EQ(report_->DataPipeline(), nullptr) << "the crosstab, not the report, reads the rows";
}

// A new report starts on the default page, whatever paper the last layout had: the user sets an
// 11.69 by 50 inch paper in Page Setup, then makes a crosstab report through File > New.
TEST_F(CrossTabWizardInTheDesigner, ACrossTabReportFromFileNewStartsOnTheDefaultPaperNotTheLastLayouts) {
  auto* sales = new TppRowsPipeline(&owner_);
  sales->SetName("plSales");
  sales->SetUserName("Sales");
  UseSales(sales, FourSales());
  report_->SetDataPipeline(sales);
  TppDesignerWindow* w = Open();
  // An untouched report supplies the expected page, so the test names no default paper of its own.
  // It is kept to the end because `defaults` points into it.
  const auto fresh = std::make_unique<TppReport>(nullptr);
  TppPrinterSetup* defaults = fresh->PrinterSetup();
  int pageSetups = 0;
  {
    // Works the Page Setup dialog alone: the paper page is made active before its two edits are
    // typed into, and OK applies them. The counter proves that the menu item really opened the
    // dialog.
    TModalResponderScope responder([&](TModalRequest& r) {
      auto* d = dynamic_cast<TppPageSetupDialog*>(r.Subject);
      if (r.Kind != mkForm || !d) return;
      ++pageSetups;
      d->nbkPageSetup->SetActivePage(d->tsPaperSize);
      TypeInto(d->edtPaperWidth, "11.69");
      TypeInto(d->edtPaperHeight, "50");
      TestKit::Click(d->btnOK);
    });
    w->MenuItemNamed("mniFile")->Click();
    w->MenuItemNamed("mniFilePageSetup")->Click();
    TestKit::ProcessMessages();
  }
  ASSERT_EQ(pageSetups, 1) << "Page Setup appeared";
  // Without this check the test could pass for the wrong reason: had the odd paper never reached
  // the report, finding the default one later would prove nothing.
  ASSERT_FLOAT_EQ(report_->PrinterSetup()->GetPaperHeight(), 50.0f);
  ASSERT_FLOAT_EQ(report_->PrinterSetup()->GetPaperWidth(), 11.69f);
  int newDialogs = 0, wizards = 0;
  bool landscape = false;  // the wizard's own choice of orientation, left as it offers it
  std::vector<String> messages;
  {
    // One responder takes the whole chain from File > New: a question about saving is answered No,
    // the New dialog has the crosstab wizard selected by its description and accepted, and the
    // wizard's own dialog is then driven to Finish.
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        messages.push_back(r.Text);
        r.Result = mrNo;
        return;
      }
      if (auto* gallery = dynamic_cast<TppNewDialog*>(r.Subject)) {
        ++newDialogs;
        TListView* list = gallery->lvwWizards;
        for (int i = 0; i < list->Items()->Count(); ++i)
          if (list->Items()->Item(i)->Caption() == TppCrossTabWizard::GetDescription(nullptr))
            list->SetSelected(list->Items()->Item(i));
        TestKit::Click(gallery->btnOK);
        return;
      }
      auto* d = dynamic_cast<TppCrossTabWizardDialog*>(r.Subject);
      if (!d) return;
      ++wizards;
      TestKit::Click(d->btnNext);
      ASSERT_EQ(d->nbkWizard->PageIndex(), 1);
      TppCrossTabDesigner* panel = d->Designer();
      DragFieldOnto(panel, "REGION", panel->Diagram()->NewColumn());
      DragFieldOnto(panel, "Q", panel->Diagram()->NewValue());
      TestKit::Click(d->btnNext);
      TestKit::Click(d->rdbDesign);
      // Read before Finish, while the dialog still holds the choice; the page orientation is
      // compared with it later.
      landscape = d->rdbSimpleLandscape->Checked();
      TestKit::Click(d->btnFinish);
    });
    w->MenuItemNamed("mniFile")->Click();
    w->MenuItemNamed("mniFileNew")->Click();
    TestKit::ProcessMessages();
  }
  // A question about saving may or may not appear, and either is accepted. Any other message fails
  // the test, as it would have been answered No without notice.
  for (const String& message : messages) EXPECT_EQ(message.rfind("Save changes to ", 0), 0u) << message;
  ASSERT_EQ(newDialogs, 1) << "the New dialog appeared";
  ASSERT_EQ(wizards, 1) << "the crosstab wizard appeared";
  ASSERT_EQ(ComponentsIn<TppCrossTab>(report_->FindBand(ppBandKindNo::Detail)).size(), 1u) << "the report was built";
  TppPrinterSetup* page = report_->PrinterSetup();
  EXPECT_EQ(page->Orientation(), landscape ? poLandscape : poPortrait);
  // The default paper, turned as the wizard chose.
  defaults->SetOrientation(page->Orientation());
  // The defaults were turned to the same orientation just before, so width compares with width.
  // Had the last layout's paper stayed, 50 would appear as one of the two sides.
  EXPECT_FLOAT_EQ(page->GetPaperWidth(), defaults->GetPaperWidth());
  EXPECT_FLOAT_EQ(page->GetPaperHeight(), defaults->GetPaperHeight());
  EXPECT_EQ(page->GetPaperName(), defaults->GetPaperName());
  EXPECT_FLOAT_EQ(page->GetMarginTop(), defaults->GetMarginTop());
  EXPECT_EQ(page->Units(), utInches) << "the report's unit stays";
}
