// The data tree window on a real report over a rows pipeline: its tabs, views and menu as
// made, fields picked in its list dropped onto a band in picking order, its settings in the
// storage (defaults key by key, every key round-tripping) and help requests reaching the
// content event. Text measures 5 pixels a character, as high as the font's point size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/toolwindows/AutoLayoutManager.h"
#include "report/designer/toolwindows/DataExplorer.h"
#include "report/designer/toolwindows/DataTreeWindow.h"
#include "report/designer/wizards/LayoutFactory.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/designer/toolwindows/ReportTreeView.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBText.h"
#include "report/engine/Field.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// Runs a data tree window on a three-field pipeline, with fixed text measures so that positions
// and widths can be worked out by hand. The fixture installs these measures and a plain layout
// factory globally before it makes the window, and takes them out again at the end. Most tests
// call SetReport and then Refresh to fill the list, and go on to pick, drop, drag or ask for help.
// The layout tab's manager exists only after the page control's OnChanging has been called, so
// tests that need it call that event first.
class TDataTreeMetrics : public IppWizardTextMetrics {
 public:
  Integer TextWidth(TFont*, const String& aText) override { return 5 * static_cast<Integer>(aText.size()); }
  Integer TextHeight(TFont* aFont, const String&) override { return aFont->Size(); }
};

class DataTreeWindowTest : public ::testing::Test {
 protected:
  // The metrics and the factory are installed before the window is made, so nothing it does can
  // meet another suite's.
  DataTreeWindowTest() : settings("kovar-datatreewindow") {
    EnsureGuiApplication();
    ppSetWizardTextMetrics(&metrics);
    // The plain factory, whatever another suite left installed.
    ppSetLayoutFactory(&factory);
    form.reset(NewForm<TForm>(nullptr));
    form->SetBounds(0, 0, 400, 400);
    pipeline = new TppRowsPipeline(&owner);
    pipeline->SetName("plPay");
    pipeline->SetUserName("plPay");
    // Keeps the pipeline to the three fields added by hand, which the item counts below rely on.
    pipeline->SetAutoCreateFields(false);
    for (const char* alias : {"A", "B", "C"}) {
      auto* field = new TppField(&owner);
      field->SetFieldName(alias);
      field->SetFieldAlias(alias);
      field->SetDataType(dtString);
      // Four characters make each field wider than its one-letter label, so the field decides the
      // column width.
      field->SetDisplayWidth(4);
      pipeline->AddField(field);
      fields.push_back(field);
    }
    report = new TppReport(&owner);
    report->SetDataPipeline(pipeline);
    ppSetPageSize(report->PageDef(), 101600, 279400, 12700);
    report->CreateDefaultBands();
    window = new TppDataTreeWindow(form.get());
  }
  // The body runs before the members are destroyed, so the globals no longer point at metrics and
  // factory when those two go.
  ~DataTreeWindowTest() override {
    ppSetLayoutFactory(previousFactory);
    ppSetWizardTextMetrics(nullptr);
  }

  // Reads the file in binary and drops carriage returns, so the expected text can use plain line
  // feeds. A file that is not there gives an empty string.
  std::string ReadIni() const {
    std::ifstream in(settings.Root() / "kovar" / "DIrazade.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    std::erase(s, '\r');
    return s;
  }

  // Declared first, so it is set up before every other member and destroyed after them.
  TPrivateSettingsStorage settings;
  TDataTreeMetrics metrics;
  // Initialized before the constructor's body installs factory. Read any later, it would hold the
  // fixture's own factory, and the destructor would leave a pointer to a destroyed object.
  const TppLayoutFactory* previousFactory = ppLayoutFactory();
  TppLayoutFactory factory;
  // Owns the pipeline, the fields and the report. Declared before form, it is destroyed after it,
  // so the window goes while the data it shows still exists.
  TComponent owner{nullptr};
  std::unique_ptr<TForm> form;
  TppRowsPipeline* pipeline = nullptr;
  std::vector<TppField*> fields;
  TppReport* report = nullptr;
  TppDataTreeWindow* window = nullptr;
};

TEST_F(DataTreeWindowTest, MadeWithItsTabsViewsMenuAndValues) {
  EXPECT_EQ(window->Caption(), "Data Tree");
  EXPECT_EQ(window->Left(), 3);
  EXPECT_EQ(window->Top(), 107);
  TPageControl* pages = window->PageControl();
  EXPECT_EQ(pages->TabPosition(), tpBottom);
  ASSERT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->Pages(0)->Caption(), "Data");
  EXPECT_EQ(pages->Pages(1)->Caption(), "Layout");
  EXPECT_EQ(pages->ActivePageIndex(), 0);
  EXPECT_EQ(window->ListView()->Parent(), window->DataExplorer()->ListPanel());
  // The explorer's list panel sits on the Data page itself, so the list reaches the page through
  // that panel.
  EXPECT_EQ(window->DataExplorer()->ListPanel()->Parent(), pages->Pages(0));
  EXPECT_TRUE(window->ListView()->SortByColumn());
  ASSERT_EQ(window->Popup()->Items()->Count(), 1);
  EXPECT_EQ(window->Popup()->Items()->Items(0)->Name(), "mniRefresh");
  EXPECT_EQ(window->Popup()->Items()->Items(0)->Caption(), "Refresh");
  EXPECT_EQ(window->ListView()->PopupMenu(), window->Popup());
  EXPECT_EQ(window->TreeView()->PopupMenu(), window->Popup());
  EXPECT_EQ(window->LabelFont()->Name(), "Arial");
  EXPECT_EQ(window->LabelFont()->Size(), 10);
  EXPECT_TRUE(window->LabelFont()->Style().Contains(fsBold));
  EXPECT_FALSE(window->FieldFont()->Style().Contains(fsBold));
  // These are the values of a window that has loaded no settings, and they differ from what
  // LoadSettings falls back on: type 1 here against 0 there, a bold 10-point label font against a
  // plain 12-point one.
  EXPECT_EQ(window->LayoutType, 1);
  EXPECT_TRUE(window->CreateLabels && window->CreateFields);
  EXPECT_FALSE(window->LabelGrid || window->FieldGrid);
}

TEST_F(DataTreeWindowTest, RefreshShowsTheFirstPipelinesFieldsAndADropLaysThemOutInPickingOrder) {
  window->SetReport(report);
  window->Refresh();
  TppReportListView* list = window->ListView();
  ASSERT_EQ(list->Items()->Count(), 3);
  EXPECT_EQ(window->TreeView()->GetSelectedObject(), pipeline);
  // Refresh may leave an item selected, which would otherwise count as the first pick.
  list->ClearSelection();
  // Picks C, A, B, an order that differs from the list's A, B, C, so the layout shows which of the
  // two it follows.
  for (int index : {2, 0, 1}) list->FindItem(fields[static_cast<std::size_t>(index)])->SetSelected(true);
  TppBand* header = report->FindBand(ppBandKindNo::Header);
  header->SetSpHeight(40);
  std::vector<TppComponent*> created;
  window->CreateLayout(header, 10, 5, created);
  // Before any settings were loaded: a row, 10-point Arial, bold labels. Columns as wide as
  // the fields (4 x 5 + 4 = 24; labels "C" 9): 10, 38, 66; fields below at 10 + 5 + 5.
  ASSERT_EQ(created.size(), 6u);
  // Components come in pairs, a label and then its field. Even positions are labels, and i / 2 is
  // the column: i = 3 is the field A in column 1, at left 10 + 28 = 38 and top 20. The step of 28
  // is the width 24 plus a gap of 4.
  const char* order = "CCAABB";
  for (std::size_t i = 0; i < created.size(); ++i) {
    SCOPED_TRACE(i);
    TppComponent* c = created[i];
    EXPECT_EQ(i % 2 == 0 ? c->StoredCaption() : c->DataField(), String(1, order[i]));
    EXPECT_EQ(c->spLeft(), 10 + static_cast<Integer>(i / 2) * 28);
    EXPECT_EQ(c->spTop(), i % 2 == 0 ? 5 : 20);
    EXPECT_EQ(c->spWidth(), 24);
    EXPECT_EQ(c->Font()->Size(), 10);
    EXPECT_EQ(c->Font()->Style().Contains(fsBold), i % 2 == 0);
  }
  // The popup's "Refresh" and showing the window again rebuild: the list shows the first
  // pipeline's fields again, the earlier picks gone.
  window->Popup()->Items()->Items(0)->Click();
  EXPECT_EQ(list->Items()->Count(), 3);
  // The rebuild may select one item by itself, so up to one is allowed; the three picks would give
  // 3.
  EXPECT_LE(list->SelCount(), 1);
  window->SetVisible(false);
  // Emptied while hidden, so the three items found afterwards can only come from showing the
  // window again.
  list->SetObject(nullptr);
  ASSERT_EQ(list->Items()->Count(), 0);
  window->SetVisible(true);
  EXPECT_EQ(list->Items()->Count(), 3);
  // Nothing picked: nothing made.
  list->ClearSelection();
  // Without this the six components of the first drop would still be in the vector and hide the
  // result.
  created.clear();
  window->CreateLayout(header, 10, 5, created);
  EXPECT_TRUE(created.empty());
}

TEST_F(DataTreeWindowTest, SettingsTakeTheirDefaultsKeyByKeyAndRoundTripEveryKey) {
  {
    std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
    window->LoadSettings(storage.get());
  }
  // Without the section: vertical, labels and fields, no frames, 12-point Arial.
  EXPECT_EQ(window->LayoutType, 0);
  EXPECT_TRUE(window->CreateLabels && window->CreateFields);
  EXPECT_FALSE(window->LabelGrid || window->FieldGrid);
  EXPECT_EQ(window->LabelFont()->Size(), 12);
  EXPECT_FALSE(window->LabelFont()->Style().Contains(fsBold));
  EXPECT_EQ(window->FieldFont()->Name(), "Arial");

  // Each value set from here on differs from the default just loaded, so the file shows whether it
  // was really written.
  window->LayoutType = 1;
  window->CreateFields = false;
  window->LabelGrid = true;
  window->FieldFont()->SetName("Courier New");
  window->FieldFont()->SetSize(9);
  {
    // The storage is destroyed at the end of this block, before the file is read back.
    std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
    window->SaveSettings(storage.get());
  }
  // Compares the whole file, so the order of the keys counts and a newly saved key has to be added
  // here as well.
  EXPECT_EQ(ReadIni(),
            "[AutoLayout]\nLabelFontName=Arial\nLabelFontSize=12\nLabelFontColor=-2147483640\nLabelFontCharset=1\n"
            "LabelFontBold=0\nLabelFontItalic=0\nLabelFontUnderline=0\nLabelFontStrikeOut=0\n"
            "FieldFontName=Courier New\nFieldFontSize=9\nFieldFontColor=-2147483640\nFieldFontCharset=1\n"
            "FieldFontBold=0\nFieldFontItalic=0\nFieldFontUnderline=0\nFieldFontStrikeOut=0\n"
            "LayoutType=1\nCreateLabels=1\nCreateFields=0\nLabelGrid=1\nFieldGrid=0\n");
  // A fresh window has fields on and the label grid off, so the opposite values below must come
  // from the file. LayoutType 1 is also what a new window starts with, but a missing key would
  // have turned it into 0.
  auto* other = new TppDataTreeWindow(form.get());
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  other->LoadSettings(storage.get());
  EXPECT_EQ(other->LayoutType, 1);
  EXPECT_FALSE(other->CreateFields);
  EXPECT_TRUE(other->LabelGrid);
  EXPECT_EQ(other->FieldFont()->Name(), "Courier New");
  EXPECT_EQ(other->FieldFont()->Size(), 9);
}

TEST_F(DataTreeWindowTest, TheLayoutTabIsMadeOnLeavingTheDataTabAndItsChangesComeBack) {
  // Type 0 is the vertical layout.
  window->LayoutType = 0;
  window->FieldGrid = true;
  EXPECT_EQ(window->Manager(), nullptr);
  // What a click on the "Layout" tab asks before the page changes.
  bool allow = true;
  // The event is called by hand before the page is set from code, because the manager is made in
  // answer to it. It takes allow by reference, so a handler could refuse the change.
  window->PageControl()->OnChanging.CallIfAssigned(window->PageControl(), allow);
  window->PageControl()->SetActivePageIndex(1);
  TppAutoLayoutManager* manager = window->Manager();
  ASSERT_NE(manager, nullptr) << "made when the Data tab is left";
  // The box lists the styles in the opposite order to LayoutType: type 0 shows as item 1,
  // "Vertical", and item 0, "Tabular", stands for type 1.
  EXPECT_EQ(manager->StyleBox()->ItemIndex(), 1);
  // Labels and fields are both on, which is what the "All" button stands for.
  EXPECT_TRUE(manager->AllButton()->Checked());
  EXPECT_TRUE(manager->FieldGridBox()->Checked());
  EXPECT_EQ(manager->FieldGridBox()->Parent(), window->PageControl()->Pages(1));
  EXPECT_EQ(manager->LabelFontLabel()->Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(manager->StyleBox()->Items()->Strings(0), "Tabular");
  EXPECT_EQ(manager->StyleBox()->Items()->Strings(1), "Vertical");
  EXPECT_EQ(manager->LabelsButton()->Caption(), "Labels");
  ASSERT_NE(manager->PreviewImage()->Picture()->Graphic(), nullptr) << "the preview is drawn";

  // "Labels": no fields, the field font label, button and grid box disabled; the window follows.
  manager->LabelsButton()->SetChecked(true);
  manager->LabelsButton()->Click();
  EXPECT_FALSE(window->CreateFields);
  EXPECT_TRUE(window->CreateLabels);
  EXPECT_FALSE(manager->FieldFontLabel()->Enabled());
  EXPECT_FALSE(manager->FieldFontButton()->Enabled());
  EXPECT_FALSE(manager->FieldGridBox()->Enabled());
  EXPECT_TRUE(manager->LabelGridBox()->Enabled());
  EXPECT_FALSE(manager->Preview()->ShowData);
  manager->AllButton()->SetChecked(true);
  manager->AllButton()->Click();
  EXPECT_TRUE(window->CreateFields);
  EXPECT_TRUE(manager->FieldGridBox()->Enabled());
  // The opposite direction: the value is set from code and the buttons must follow. Labels are
  // still on, so turning fields off moves the check from "All" to "Labels".
  manager->SetCreateFields(false);
  EXPECT_TRUE(manager->LabelsButton()->Checked());
  EXPECT_FALSE(manager->AllButton()->Checked());
  manager->StyleBox()->SetItemIndex(0);
  // Setting the index alone is not relied on to tell the manager, so its handler is called as a
  // user's choice would.
  manager->StyleBox()->OnChange.CallIfAssigned(manager->StyleBox());
  EXPECT_EQ(window->LayoutType, 1);
  EXPECT_TRUE(manager->Preview()->Tabular);
}

TEST_F(DataTreeWindowTest, APressOnTheListDragsTheWindowOnlyPastFivePixels) {
  window->SetReport(report);
  window->Refresh();
  // The windows are shown and their messages handled first, so the item has a real place on screen
  // for the mouse to hit.
  form->Show();
  window->Show();
  TestKit::ProcessMessages();
  TppReportListView* list = window->ListView();
  // Nothing is picked here, so the test needs Refresh to have left an item selected; without one
  // the next line would use a null pointer.
  ASSERT_NE(list->Selected(), nullptr);
  const TRect r = list->Selected()->DisplayRect(drBounds);
  const Integer x = r.Left + 5, y = (r.Top + r.Bottom) / 2;
  TestKit::MouseDown(list, x, y);
  // Both moves are counted from the press at x: 3 pixels stay within the limit of five and 12 go
  // past it. y is kept, so only the sideways distance matters.
  TestKit::MouseMove(list, x + 3, y);
  EXPECT_FALSE(window->Dragging()) << "3 pixels start nothing";
  TestKit::MouseMove(list, x + 12, y);
  EXPECT_TRUE(window->Dragging());
  TestKit::MouseUp(list, x + 12, y);
  EXPECT_FALSE(window->Dragging()) << "the release drops it";
}

TEST_F(DataTreeWindowTest, HelpInTheFieldListReachesTheContentEventWithItsValues) {
  struct THelp : TObject {
    TObject* View = nullptr;
    int Calls = 0;
    void Content(TObject* aView, String& aHelpFile, bool& aCallHelp, String& aKeyword) {
      View = aView;
      // The expectations in this handler run only if it is called, so the test checks the count
      // afterwards.
      ++Calls;
      EXPECT_TRUE(aCallHelp);
      EXPECT_EQ(aKeyword, "TppField_Object;");
      (void)aHelpFile;
      aCallHelp = false;  // the handler shows it
    }
  } help;
  window->OnContentEvent = TppContentEvent(&help, &THelp::Content);
  window->SetReport(report);
  window->Refresh();
  window->ListView()->ShowHelp();  // what F1 in the list does
  EXPECT_EQ(help.Calls, 1);
  EXPECT_EQ(help.View, window->ListView());
}

TEST_F(DataTreeWindowTest, ALanguageChangeGivesEveryCaptionItsMessageAndTheListItsTitle) {
  window->SetReport(report);
  window->Refresh();
  bool allow = true;
  // The layout page has to be opened first, since its manager and the controls spoiled below do
  // not exist before that.
  window->PageControl()->OnChanging.CallIfAssigned(window->PageControl(), allow);
  window->PageControl()->SetActivePageIndex(1);
  TppAutoLayoutManager* manager = window->Manager();
  ASSERT_NE(manager, nullptr);
  TppDataExplorer* explorer = window->DataExplorer();
  // Runs in step with expected: entry i of one belongs to entry i of the other, so a control added
  // here needs its caption at the same place there.
  const std::vector<TControl*> spoiled{window, window->PageControl()->Pages(0), window->PageControl()->Pages(1),
                                       manager->CreateHeading(), manager->StyleHeading(), manager->LabelFontLabel(),
                                       manager->FieldFontLabel(), manager->AllButton(), manager->LabelsButton(),
                                       manager->FieldsButton(), manager->LabelGridBox(), manager->FieldGridBox()};
  // The captions expected later are the ones the controls already had, so they are overwritten
  // first; otherwise a change of language that did nothing would pass.
  for (TControl* control : spoiled) control->SetCaption("x");
  explorer->SetListCaption("x");
  window->Popup()->Items()->Items(0)->SetCaption("x");
  // Picks the second style, since filling the box with new texts could lose the choice or fall
  // back to the first.
  manager->StyleBox()->SetItemIndex(1);

  window->SetLanguageIndex(0);
  const std::vector<String> expected{"Data Tree", "Data", "Layout", "Create", "Style", "Font", "Font",
                                     "&All",      "Labels", "Fields", "Grid", "Grid"};
  for (std::size_t i = 0; i < spoiled.size(); ++i) EXPECT_EQ(spoiled[i]->Caption(), expected[i]) << i;
  EXPECT_EQ(window->Popup()->Items()->Items(0)->Caption(), "Refresh");
  ASSERT_EQ(manager->StyleBox()->Items()->Count(), 2);
  EXPECT_EQ(manager->StyleBox()->Items()->Strings(0), "Tabular");
  EXPECT_EQ(manager->StyleBox()->Items()->Strings(1), "Vertical");
  EXPECT_EQ(manager->StyleBox()->ItemIndex(), 1) << "the choice stays";
  // The title is put together with the name of the pipeline on show, so it needs the SetReport and
  // Refresh above.
  EXPECT_EQ(explorer->ListCaption()->Caption(), "Fields for plPay");
  EXPECT_TRUE(explorer->ListCaption()->Visible());
  EXPECT_FALSE(explorer->TreeCaption()->Visible());
}

}  // namespace
