// The report wizard run through its form, offscreen: the pipeline names offered, the message
// when Next finds no field, the pages that are skipped with and without groups, the three-group
// limit, priorities that decide the nesting, Cancel, and Finish generating the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/gui/Application.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/wizards/ReportWizard.h"
#include "report/designer/wizards/ReportWizardDialog.h"
#include "report/designer/tests/StartupWizards.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Field.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

// Runs the wizard modally and works its form by clicks, then checks the lists, the pages and the
// report that comes out. The fixture builds one pipeline with five string fields and a host object
// that answers the wizard's three events; both feed the form. Run opens the form and hands it to
// the test's driver while Execute is still waiting, so checks on controls belong inside the driver
// and checks on the result come after Run. The driver ends its work with Finish or Cancel. State
// passes between the two halves through the wizard, the host's records and the fixture's message
// list.
class TDialogHost : public TObject {
  KOVAR_CLASS(TDialogHost, TObject)
  TDialogHost() = default;
  // The form puts "<None>" ahead of this name, so plPay sits at index 1 of the combo box.
  void GetDataNames(TObject*, TStrings* aList) { aList->Add("plPay"); }
  // The field pointer travels as the entry's object beside the alias, which is the text the list
  // shows.
  void GetFields(TObject*, const String&, TStrings* aList) {
    for (TppField* field : Fields) aList->AddObject(field->FieldAlias(), field);
  }
  // The name is noted before the report is handed over, so Asked shows a request even when Report
  // is null, and stays empty when the wizard never asks.
  void CreateReport(TObject*, const String& aDataName, TppCustomReport*& aReport) {
    Asked.push_back(aDataName);
    aReport = Report;
  }
  std::vector<TppField*> Fields;
  std::vector<String> Asked;
  // Null plays a host that has no report to give.
  TppCustomReport* Report = nullptr;
};

class ReportWizardDialogFixture : public ::testing::Test {
 protected:
  // As the first member it is destroyed after the others, and after the destructor body has
  // unregistered the wizards.
  TStartupWizardsBack wizardsBack;
  ReportWizardDialogFixture() {
    EnsureGuiApplication();
    RegisterReportWizards();
    pipeline = new TppRowsPipeline(&form);
    pipeline->SetUserName("plPay");
    // The fields are defined by hand in the loop that follows, so the pipeline is told not to
    // create its own.
    pipeline->SetAutoCreateFields(false);
    for (const char* field : {"DEPT", "CITY", "NAME", "AREA", "NOTE"})
      host.Fields.push_back(pipeline->GetField(pipeline->DefineField(field, dtString, 8)));
    // NOTE, at index 4, can be selected for the report but is not offered for grouping.
    host.Fields[4]->SetSortable(false);
    report = new TppReport(&form);
    host.Report = report;
    wizard = new TppReportWizard(&form);
    wizard->OnGetDataNames = TppGetDataNamesEvent(&host, &TDialogHost::GetDataNames);
    wizard->OnGetFields = TppGetFieldsEvent(&host, &TDialogHost::GetFields);
    wizard->OnCreateReport = TppCreateReportEvent(&host, &TDialogHost::CreateReport);
  }
  ~ReportWizardDialogFixture() override { UnregisterReportWizards(); }

  // Runs the wizard; the driver acts on the form once it shows, messages are recorded.
  bool Run(const std::function<void(TppReportWizardDialog&)>& aDriver) {
    // The responder lives only for this call. A message raised by a click inside the driver comes
    // through the same handler, is noted and returns at once, so the driver is not started a
    // second time for it.
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        messages.push_back(r.Text);
        return;
      }
      // Requests for other kinds of form fail the cast and are ignored.
      if (auto* dialog = dynamic_cast<TppReportWizardDialog*>(r.Subject)) aDriver(*dialog);
    });
    // True after a Finish that yielded a report; false after Cancel, and also after Finish when
    // the host gave no report.
    return wizard->Execute();
  }

  // Joins the entries with commas and no spaces, so one comparison checks both content and order.
  // An empty list gives an empty string.
  static std::string Items(TListBox* aList) {
    std::string items;
    for (int i = 0; i < aList->Items()->Count(); ++i) items += (i ? "," : "") + aList->Items()->Strings(i);
    return items;
  }
  // Writes the state of each entry, not just the match, so an earlier selection cannot remain and
  // move along with the wanted one. A text that is not in the list leaves nothing selected.
  static void SelectOnly(TListBox* aList, const String& aText) {
    for (int i = 0; i < aList->Items()->Count(); ++i) aList->SetSelected(i, aList->Items()->Strings(i) == aText);
  }

  // Declared before form because members are destroyed in reverse order: the wizard, owned by
  // form, holds events bound to this host and so goes first.
  TDialogHost host;
  TComponent form{nullptr};
  TppRowsPipeline* pipeline = nullptr;
  TppReport* report = nullptr;
  TppReportWizard* wizard = nullptr;
  // Run only appends, so messages from several runs in one test would add up.
  std::vector<String> messages;
};

// Follows the grouped path, pages 0, 1, 3, 4 and 5, with one step back from 3 to 1. Five fields
// are selected and CITY is put back, which leaves three sortable ones, just enough to reach the
// group limit.
TEST_F(ReportWizardDialogFixture, FinishingAfterThePagesGeneratesTheGroupedReport) {
  const bool finished = Run([&](TppReportWizardDialog& d) {
    EXPECT_EQ(d.Caption(), "Report Wizard");
    EXPECT_EQ(d.cbxDataNames->Items()->Strings(0), "<None>");
    EXPECT_EQ(d.cbxDataNames->ItemIndex(), 1) << "the first real pipeline";
    EXPECT_EQ(Items(d.lbxAvailable), "DEPT,CITY,NAME,AREA,NOTE");
    EXPECT_FALSE(d.btnBack->Enabled());
    EXPECT_FALSE(d.btnDeselect->Enabled());

    // Nothing is selected yet, so the click yields a message and the form stays on its page.
    TestKit::Click(d.btnNext);
    EXPECT_EQ(messages, (std::vector<String>{"Fields must be selected before continuing."}));
    EXPECT_EQ(d.nbkPages->PageIndex(), 0);

    TestKit::Click(d.btnSelectAll);
    EXPECT_EQ(Items(d.lbxSelected), "DEPT,CITY,NAME,AREA,NOTE");
    EXPECT_TRUE(d.btnDeselectAll->Enabled());
    // CITY is Fields[1]; once it is deselected the wizard reports -1 as its order.
    SelectOnly(d.lbxSelected, "CITY");
    TestKit::Click(d.btnDeselect);
    EXPECT_EQ(Items(d.lbxSelected), "DEPT,NAME,AREA,NOTE");
    EXPECT_EQ(wizard->SelectOrder(host.Fields[1]), -1);

    TestKit::Click(d.btnNext);
    // A failed ASSERT leaves only the driver lambda, not the test, so the checks after Run are
    // still carried out.
    ASSERT_EQ(d.nbkPages->PageIndex(), 1);
    EXPECT_EQ(Items(d.lbxGroupAvailable), "DEPT,NAME,AREA") << "NOTE cannot be sorted, CITY is not selected";
    // The groups are chosen as NAME, DEPT, AREA, out of field order, so the list must show the
    // order of choosing.
    SelectOnly(d.lbxGroupAvailable, "NAME");
    TestKit::Click(d.btnGroupSelect);
    SelectOnly(d.lbxGroupAvailable, "DEPT");
    TestKit::Click(d.btnGroupSelect);
    SelectOnly(d.lbxGroupAvailable, "AREA");
    TestKit::Click(d.btnGroupSelect);
    EXPECT_EQ(Items(d.lbxGroups), "NAME,DEPT,AREA");
    EXPECT_FALSE(d.btnGroupSelect->Enabled()) << "three groups at most";
    // DEPT one place up: it nests outside NAME.
    d.lbxGroups->SetItemIndex(1);
    // The button moves the current entry, DEPT at index 1, to index 0.
    TestKit::Click(d.btnPriorityUp);
    EXPECT_EQ(Items(d.lbxGroups), "DEPT,NAME,AREA");

    TestKit::Click(d.btnNext);
    EXPECT_EQ(d.nbkPages->PageIndex(), 3) << "with groups the simple layouts are skipped";
    EXPECT_EQ(wizard->LayoutType, rlStepped);
    // Back mirrors the skip: it goes from page 3 to page 1 and not to the simple layouts on page
    // 2.
    TestKit::Click(d.btnBack);
    EXPECT_EQ(d.nbkPages->PageIndex(), 1);
    EXPECT_EQ(Items(d.lbxGroups), "DEPT,NAME,AREA") << "coming back from page 3 keeps the groups";
    // Three clicks lead from page 1 through 3 and 4 to 5, the last page, where Next is disabled.
    TestKit::Click(d.btnNext);
    TestKit::Click(d.btnNext);
    TestKit::Click(d.btnNext);
    ASSERT_EQ(d.nbkPages->PageIndex(), 5);
    EXPECT_EQ(d.edtTitle->Text(), "plPay-1 Report");
    EXPECT_FALSE(d.btnNext->Enabled());
    TestKit::Click(d.btnFinish);
  });
  ASSERT_TRUE(finished);
  // One entry means the host was asked once, with the pipeline that was preselected in the combo
  // box.
  EXPECT_EQ(host.Asked, (std::vector<String>{"plPay"}));
  EXPECT_EQ(wizard->ReportText, "plPay-1 Report");
  // The driver left the preview and design choice alone, so 1 is what the untouched form gives;
  // choosing preview gives 2.
  EXPECT_EQ(wizard->ResultKind(), 1);
  ASSERT_EQ(report->GetGroupCount(), 3);
  // Group 0 is the outermost, so the priority list read from the top is the nesting from the
  // outside in.
  EXPECT_EQ(report->GetGroup(0)->BreakName(), "DEPT");
  EXPECT_EQ(report->GetGroup(1)->BreakName(), "NAME");
  EXPECT_EQ(wizard->Dialog(), nullptr) << "the form is freed after the run";
}

// Without groups the path is 0, 1, 2, 4, and Back retraces it to 1. A group chosen then is lost by
// going back to page 0, because the next step forward builds the group lists afresh.
TEST_F(ReportWizardDialogFixture, WithoutGroupsNextSkipsTheGroupLayoutsAndBackToTheFieldsDropsChosenGroups) {
  Run([&](TppReportWizardDialog& d) {
    TestKit::Click(d.btnSelectAll);
    TestKit::Click(d.btnNext);
    TestKit::Click(d.btnNext);
    EXPECT_EQ(d.nbkPages->PageIndex(), 2);
    EXPECT_EQ(wizard->LayoutType, rlTabular) << "the simple page keeps Tabular";
    TestKit::Click(d.btnNext);
    EXPECT_EQ(d.nbkPages->PageIndex(), 4) << "no group: page 3 is skipped";
    TestKit::Click(d.btnBack);
    EXPECT_EQ(d.nbkPages->PageIndex(), 2);
    TestKit::Click(d.btnBack);
    ASSERT_EQ(d.nbkPages->PageIndex(), 1);
    // The group is chosen only after the ungrouped path was walked, so the wizard has something to
    // drop.
    SelectOnly(d.lbxGroupAvailable, "DEPT");
    TestKit::Click(d.btnGroupSelect);
    TestKit::Click(d.btnBack);
    TestKit::Click(d.btnNext);
    EXPECT_EQ(Items(d.lbxGroups), "") << "the group lists are rebuilt";
    EXPECT_EQ(wizard->GroupFields.Count(), 0);
    EXPECT_EQ(wizard->LayoutType, rlTabular);
    TestKit::Click(d.btnCancel);
  });
  EXPECT_TRUE(host.Asked.empty()) << "Cancel asks for no report";
  // The report still has no bands, so walking through the pages built nothing in it.
  EXPECT_EQ(report->BandCount(), 0);
}

// A host that refuses the first name it is asked about and accepts from the second on. The name is
// stored before the count is tested: the first call sees size 1 and refuses, the second sees 2 and
// accepts.
class TNameJudge : public TObject {
  KOVAR_CLASS(TNameJudge, TObject)
  TNameJudge() = default;
  void Validate(TObject*, const String& aName, bool& aValid) {
    names.push_back(aName);
    aValid = names.size() > 1;
  }
  std::vector<String> names;
};

// With no names event the combo box holds only "<None>" and nothing is current. Finish must still
// work from the first page, with no field selected.
TEST_F(ReportWizardDialogFixture, WithoutPipelinesFinishOnTheFirstPageMakesABareReportOnceTheNameIsAccepted) {
  wizard->OnGetDataNames = nullptr;
  TNameJudge judge;
  // The event points at the local judge, which therefore has to live until Run is over.
  wizard->OnValidateName = TppValidateNameEvent(&judge, &TNameJudge::Validate);
  // Set before the run because the form reads it while it is up: the title edit is hidden.
  wizard->AskForTitle = false;
  const bool finished = Run([&](TppReportWizardDialog& d) {
    EXPECT_EQ(d.cbxDataNames->Items()->Count(), 1);
    EXPECT_EQ(d.cbxDataNames->ItemIndex(), -1);
    EXPECT_EQ(d.lbxAvailable->Items()->Count(), 0);
    EXPECT_FALSE(d.btnSelectAll->Enabled());
    EXPECT_FALSE(d.edtTitle->Visible());
    d.rbPreview->SetChecked(true);
    // The click alone does not ask for the name. The direct CloseQuery below is the first question
    // and is refused; the second comes after the driver has returned, when the form really closes,
    // and is accepted. That makes one name inside the driver and two after the run.
    TestKit::Click(d.btnFinish);
    // The host refuses the name the first time it is asked, and the form may not close.
    EXPECT_FALSE(d.CloseQuery());
    EXPECT_EQ(judge.names.size(), 1u);
  });
  ASSERT_TRUE(finished);
  EXPECT_EQ(judge.names.size(), 2u);
  EXPECT_EQ(wizard->ResultKind(), 2) << "preview";
  // A bare report still gets its title band, although no title was asked for.
  EXPECT_NE(report->FindBand(ppBandKindNo::Title), nullptr);
  EXPECT_EQ(report->GetGroupCount(), 0);
}

// Reads single pixels of the drawn picture instead of comparing a whole image. One group moves the
// detail box from (16, 12) to (16 + 7, 12 + 30), which is (23, 42).
TEST_F(ReportWizardDialogFixture, TheGroupsPictureShowsABoxPerGroupSteppedInAboveTheDetailBox) {
  Run([&](TppReportWizardDialog& d) {
    TestKit::Click(d.btnSelectAll);
    TestKit::Click(d.btnNext);
    TBitmap* picture = d.imgGroups->Picture()->Bitmap();
    EXPECT_EQ(picture->Width(), 239);
    // No group: the detail box's left edge runs from (16, 12) down to 254.
    EXPECT_EQ(ColorToRGB(picture->Canvas()->Pixel(16, 200)), clBlack);
    SelectOnly(d.lbxGroupAvailable, "DEPT");
    TestKit::Click(d.btnGroupSelect);
    // Fetched again after the group was added, so the check does not depend on the earlier pointer
    // still being the current picture.
    picture = d.imgGroups->Picture()->Bitmap();
    // The group's box at (16, 12), 25 high; the detail box 7 right and 30 down, at (23, 42).
    EXPECT_EQ(ColorToRGB(picture->Canvas()->Pixel(16, 30)), clBlack);
    // The group's box ends near 12 + 25 = 37, so at height 200 the old left edge must be blank,
    // and the detail edge is found at 23.
    EXPECT_EQ(ColorToRGB(picture->Canvas()->Pixel(16, 200)), clWhite);
    EXPECT_EQ(ColorToRGB(picture->Canvas()->Pixel(23, 200)), clBlack);
    // A point on the top edge of the detail box, which now lies at height 42.
    EXPECT_EQ(ColorToRGB(picture->Canvas()->Pixel(100, 42)), clBlack);
    TestKit::Click(d.btnCancel);
  });
}

// The wizard keeps its own orders while the user chooses, apart from those stored in the fields.
// Selecting, deselecting, grouping and moving are all done before Cancel so that a write to the
// fields by one of them would show.
TEST_F(ReportWizardDialogFixture, ACancelledRunLeavesThePipelinesFieldsAsTheyWere) {
  // Values the fields brought from their pipeline; choosing must not touch them.
  for (std::size_t i = 0; i < host.Fields.size(); ++i) {
    // The seeds run from 10 to 14 and from 20 to 24, distinct for each field and unlike the small
    // positions the wizard counts in.
    host.Fields[i]->SetSelectOrder(static_cast<Integer>(10 + i));
    host.Fields[i]->SetGroupOrder(static_cast<Integer>(20 + i));
  }
  const bool finished = Run([&](TppReportWizardDialog& d) {
    TestKit::Click(d.btnSelectAll);
    SelectOnly(d.lbxSelected, "CITY");
    TestKit::Click(d.btnDeselect);
    TestKit::Click(d.btnNext);
    SelectOnly(d.lbxGroupAvailable, "NAME");
    TestKit::Click(d.btnGroupSelect);
    TestKit::Click(d.btnPriorityUp);
    TestKit::Click(d.btnCancel);
  });
  EXPECT_FALSE(finished);
  for (std::size_t i = 0; i < host.Fields.size(); ++i) {
    SCOPED_TRACE(host.Fields[i]->FieldName());
    // CITY must still have 11 although it was deselected, and NAME must still have group order 22
    // although it became a group.
    EXPECT_EQ(host.Fields[i]->SelectOrder(), static_cast<Integer>(10 + i));
    EXPECT_EQ(host.Fields[i]->GroupOrder(), static_cast<Integer>(20 + i));
  }
  EXPECT_TRUE(host.Asked.empty());
  EXPECT_EQ(report->BandCount(), 0);
}

// Finish is not enough for success: the host is asked once, hands back null, and Execute reports
// false with no report kept and the form freed.
TEST_F(ReportWizardDialogFixture, FinishingWhenTheHostSuppliesNoReportProducesNothing) {
  host.Report = nullptr;
  const bool finished = Run([&](TppReportWizardDialog& d) {
    TestKit::Click(d.btnSelectAll);
    TestKit::Click(d.btnFinish);
  });
  EXPECT_FALSE(finished);
  EXPECT_EQ(host.Asked, (std::vector<String>{"plPay"}));
  EXPECT_EQ(wizard->GetReport(), nullptr);
  EXPECT_EQ(wizard->Dialog(), nullptr);
}

// Runs twice because the last page's first choice depends on AskForTitle: the title edit when it
// is shown, otherwise the preview button.
TEST_F(ReportWizardDialogFixture, EveryPageChangeFocusesThePagesFirstChoice) {
  for (bool askForTitle : {true, false}) {
    SCOPED_TRACE(askForTitle);
    wizard->AskForTitle = askForTitle;
    // The same wizard is executed again in the second round, so this run also starts from the
    // first page with nothing selected.
    Run([&](TppReportWizardDialog& d) {
      TestKit::Click(d.btnSelectAll);
      TestKit::Click(d.btnNext);
      EXPECT_EQ(d.ActiveControl(), d.lbxGroupAvailable);
      TestKit::Click(d.btnNext);
      ASSERT_EQ(d.nbkPages->PageIndex(), 2);
      // Element 0 of the paired layout controls belongs to page 2, element 1 to page 3.
      EXPECT_EQ(d.ActiveControl(), d.grpLayout[0]);
      TestKit::Click(d.btnNext);
      ASSERT_EQ(d.nbkPages->PageIndex(), 4);
      EXPECT_EQ(d.ActiveControl(), d.lbxStyles);
      TestKit::Click(d.btnNext);
      // The two controls have different pointer types, so one is cast to the common base to give
      // the conditional a single type.
      EXPECT_EQ(d.ActiveControl(), askForTitle ? static_cast<TWinControl*>(d.edtTitle) : d.rbPreview);
      // Three steps back lead from page 5 through 4 and 2 to 1, where a group can still be added.
      TestKit::Click(d.btnBack);
      TestKit::Click(d.btnBack);
      TestKit::Click(d.btnBack);
      ASSERT_EQ(d.nbkPages->PageIndex(), 1);
      SelectOnly(d.lbxGroupAvailable, "DEPT");
      TestKit::Click(d.btnGroupSelect);
      TestKit::Click(d.btnNext);
      ASSERT_EQ(d.nbkPages->PageIndex(), 3);
      EXPECT_EQ(d.ActiveControl(), d.grpLayout[1]);
      // Two steps back lead from page 3 to 1 and then to 0.
      TestKit::Click(d.btnBack);
      TestKit::Click(d.btnBack);
      ASSERT_EQ(d.nbkPages->PageIndex(), 0);
      EXPECT_EQ(d.ActiveControl(), d.cbxDataNames);
      TestKit::Click(d.btnCancel);
    });
  }
}

// The two source lists differ only when the entry at the end is moved: the fields list then makes
// its new last entry current, the groups list its first.
TEST_F(ReportWizardDialogFixture, AfterAMoveTheSourcesCurrentEntryFollowsItsPagesRule) {
  Run([&](TppReportWizardDialog& d) {
    // Fields: the entry now at the first moved place, or the last entry once the end went.
    SelectOnly(d.lbxAvailable, "CITY");
    // CITY leaves index 1, NAME slides into that place and becomes current.
    TestKit::Click(d.btnSelect);
    EXPECT_EQ(d.lbxAvailable->Items()->Strings(d.lbxAvailable->ItemIndex()), "NAME");
    SelectOnly(d.lbxAvailable, "NOTE");
    // NOTE was at index 3 of DEPT, NAME, AREA, NOTE. That place no longer exists, so the current
    // entry falls back to AREA at index 2.
    TestKit::Click(d.btnSelect);
    EXPECT_EQ(d.lbxAvailable->Items()->Strings(d.lbxAvailable->ItemIndex()), "AREA");
    EXPECT_EQ(d.lbxSelected->Items()->Strings(d.lbxSelected->ItemIndex()), "NOTE") << "the last one moved";
    TestKit::Click(d.btnSelectAll);
    TestKit::Click(d.btnNext);
    // The entries stand in the order the host supplied them, although CITY was selected first;
    // NOTE is left out as unsortable.
    ASSERT_EQ(Items(d.lbxGroupAvailable), "DEPT,CITY,NAME,AREA");
    // Groups: the entry now at the first moved place, or the first entry once the end went.
    SelectOnly(d.lbxGroupAvailable, "CITY");
    TestKit::Click(d.btnGroupSelect);
    EXPECT_EQ(d.lbxGroupAvailable->Items()->Strings(d.lbxGroupAvailable->ItemIndex()), "NAME");
    SelectOnly(d.lbxGroupAvailable, "AREA");
    // AREA was the last of DEPT, NAME, AREA, so the current entry goes to DEPT at index 0 and not
    // to NAME.
    TestKit::Click(d.btnGroupSelect);
    EXPECT_EQ(d.lbxGroupAvailable->Items()->Strings(d.lbxGroupAvailable->ItemIndex()), "DEPT");
    TestKit::Click(d.btnCancel);
  });
}

// A double click goes to the list and not to the disabled select button, so the limit of three has
// to hold on this path as well.
TEST_F(ReportWizardDialogFixture, ADoubleClickCannotChooseAFourthGroup) {
  Run([&](TppReportWizardDialog& d) {
    TestKit::Click(d.btnSelectAll);
    TestKit::Click(d.btnNext);
    for (const char* group : {"DEPT", "CITY", "NAME"}) {
      SelectOnly(d.lbxGroupAvailable, group);
      TestKit::DblClick(d.lbxGroupAvailable);
    }
    ASSERT_EQ(Items(d.lbxGroups), "DEPT,CITY,NAME");
    SelectOnly(d.lbxGroupAvailable, "AREA");
    // The refused fourth choice must change neither list, nor the wizard's own GroupFields.
    TestKit::DblClick(d.lbxGroupAvailable);
    EXPECT_EQ(Items(d.lbxGroups), "DEPT,CITY,NAME");
    EXPECT_EQ(Items(d.lbxGroupAvailable), "AREA") << "the refused entry stays available";
    EXPECT_EQ(wizard->GroupFields.Count(), 3);
    TestKit::Click(d.btnCancel);
  });
}

// Checks that the order in the selected list, after a return and two moves, reaches the generated
// detail band from left to right.
TEST_F(ReportWizardDialogFixture, TheOrderChosenAndMovedIsTheOrderOfTheDetailColumns) {
  const bool finished = Run([&](TppReportWizardDialog& d) {
    for (const char* field : {"CITY", "DEPT", "NAME"}) {
      SelectOnly(d.lbxAvailable, field);
      TestKit::Click(d.btnSelect);
    }
    // DEPT back and chosen again goes to the end.
    SelectOnly(d.lbxSelected, "DEPT");
    TestKit::Click(d.btnDeselect);
    SelectOnly(d.lbxAvailable, "DEPT");
    TestKit::Click(d.btnSelect);
    EXPECT_EQ(Items(d.lbxSelected), "CITY,NAME,DEPT");
    // Order up on DEPT: CITY, DEPT, NAME; then down on CITY: DEPT, CITY, NAME.
    d.lbxSelected->SetItemIndex(2);
    TestKit::Click(d.btnOrderUp);
    EXPECT_EQ(Items(d.lbxSelected), "CITY,DEPT,NAME");
    d.lbxSelected->SetItemIndex(0);
    TestKit::Click(d.btnOrderDown);
    EXPECT_EQ(Items(d.lbxSelected), "DEPT,CITY,NAME");
    // CITY is Fields[1] and also second in the list; the order counts from zero, so it is 1.
    EXPECT_EQ(wizard->SelectOrder(host.Fields[1]), 1);
    TestKit::Click(d.btnFinish);
  });
  ASSERT_TRUE(finished);
  // The left position comes first in the pair, so sorting puts the columns in the order they are
  // seen, whatever order the band stores its objects in.
  std::vector<std::pair<Integer, String>> columns;
  TppBand* detail = report->FindBand(ppBandKindNo::Detail);
  // Objects without a data field are passed over, because only the data columns count here.
  for (int i = 0; i < detail->GetObjectCount(); ++i)
    if (!detail->GetObject(i)->DataField().empty())
      columns.emplace_back(detail->GetObject(i)->spLeft(), detail->GetObject(i)->DataField());
  std::sort(columns.begin(), columns.end());
  // An ASSERT, since the lines below index three entries.
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].second, "DEPT");
  EXPECT_EQ(columns[1].second, "CITY");
  EXPECT_EQ(columns[2].second, "NAME");
}

// The first run changes layout, orientation and style and is then cancelled; its choices stay on
// the wizard. The second run must reset them when it starts, both in the wizard and in the
// controls.
TEST_F(ReportWizardDialogFixture, EveryRunStartsWithCorporateTabularPortraitOnTheFirstPage) {
  Run([&](TppReportWizardDialog& d) {
    TestKit::Click(d.btnSelectAll);
    TestKit::Click(d.btnNext);
    TestKit::Click(d.btnNext);
    TestKit::Click(d.rbVertical);
    TestKit::Click(d.rbLandscape[0]);
    TestKit::Click(d.btnNext);
    // The index is set first and the click then makes the list pass entry 0, Bold, to the wizard.
    d.lbxStyles->SetItemIndex(0);
    TestKit::Click(d.lbxStyles);
    TestKit::Click(d.btnCancel);
  });
  // These three must hold, or the second run would have nothing to reset and its checks would
  // prove nothing.
  ASSERT_EQ(wizard->LayoutType, rlVertical);
  ASSERT_EQ(wizard->Orientation, 1);
  ASSERT_EQ(wizard->StyleType, rsBold);
  Run([&](TppReportWizardDialog& d) {
    EXPECT_EQ(d.nbkPages->PageIndex(), 0);
    EXPECT_EQ(wizard->StyleType, rsCorporate);
    // Corporate is the fourth style in the list, after Bold, Casual and Compact.
    EXPECT_EQ(d.lbxStyles->ItemIndex(), 3);
    EXPECT_EQ(wizard->LayoutType, rlTabular);
    EXPECT_TRUE(d.rbTabular->Checked());
    EXPECT_EQ(wizard->Orientation, 0);
    EXPECT_TRUE(d.rbPortrait[0]->Checked());
    EXPECT_EQ(Items(d.lbxSelected), "") << "the field lists are rebuilt";
    TestKit::Click(d.btnCancel);
  });
}

TEST_F(ReportWizardDialogFixture, TheLanguagePassGivesEveryControlItsMessage) {
  Run([&](TppReportWizardDialog& d) {
    // Controls that exist on both layout pages are listed once per page, so a caption missing on
    // one of them is noticed. The ampersand marks the access key and is part of the caption.
    const std::pair<String, String> texts[] = {
        {d.Caption(), "Report Wizard"},
        {d.btnCancel->Caption(), "Cancel"},
        {d.btnNext->Caption(), "Next >"},
        {d.btnBack->Caption(), "< Back"},
        {d.btnFinish->Caption(), "Finish"},
        {d.lblFieldsQuestion->Caption(), "Which fields do you want on your report?"},
        {d.lblAvailable->Caption(), "Available Fields"},
        {d.lblGroupAvailable->Caption(), "Available Fields"},
        {d.lblSelected->Caption(), "Selected Fields"},
        {d.lblDataName->Caption(), "Data Pipeline Name"},
        {d.lblOrder->Caption(), "Order"},
        {d.lblGroups->Caption(), "Groups"},
        {d.lblPriority->Caption(), "Priority"},
        {d.lblLayoutQuestion[0]->Caption(), "How would you like to lay out your report?"},
        {d.lblLayoutQuestion[1]->Caption(), "How would you like to lay out your report?"},
        {d.grpLayout[0]->Caption(), "Layout"},
        {d.grpLayout[1]->Caption(), "Layout"},
        {d.rbTabular->Caption(), "Tabular"},
        {d.rbVertical->Caption(), "Vertical"},
        {d.rbStepped->Caption(), "Stepped"},
        {d.rbBlock->Caption(), "Block"},
        {d.rbOutline1->Caption(), "Outline 1"},
        {d.rbOutline2->Caption(), "Outline 2"},
        {d.rbAlignLeft1->Caption(), "Align Left 1"},
        {d.rbAlignLeft2->Caption(), "Align Left 2"},
        {d.lblAdjust[0]->Caption(), "Adjust field widths so all fields fit on page."},
        {d.lblAdjust[1]->Caption(), "Adjust field widths so all fields fit on page."},
        {d.grpOrientation[0]->Caption(), "Orientation"},
        {d.grpOrientation[1]->Caption(), "Orientation"},
        {d.rbPortrait[0]->Caption(), "&Portrait"},
        {d.rbPortrait[1]->Caption(), "&Portrait"},
        {d.rbLandscape[0]->Caption(), "&Landscape"},
        {d.rbLandscape[1]->Caption(), "&Landscape"},
        {d.lblStyleQuestion->Caption(), "What style would you like?"},
        {Items(d.lbxStyles), "Bold,Casual,Compact,Corporate,Formal,Soft Gray"},
        {d.lblTitle->Caption(), "Please enter a title for your report."},
        {d.lblFinish1->Caption(), "That is all the information needed to create your report."},
        {d.lblFinish2->Caption(), "Do you want to preview the report or modify the report's design?"},
        {d.rbPreview->Caption(), "Preview the report"},
        {d.rbDesign->Caption(), "Modify the report's design"},
    };
    // The entry number is printed because several controls share a text, and the text alone would
    // not tell which one failed.
    for (std::size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(texts[i].first, texts[i].second) << "entry " << i;
    TestKit::Click(d.btnCancel);
  });
}

// The arrow buttons carry a glyph and no caption, so their direction can only be checked by
// pixels.
TEST_F(ReportWizardDialogFixture, OrderAndPriorityButtonsShowArrowsAndTheFinishPageItsPicture) {
  Run([&](TppReportWizardDialog& d) {
    struct Case {
      TBitBtn* button;
      bool up;
    };
    // Each glyph is paired with its direction; up swaps the rows 0 and 4 in the checks below.
    const Case cases[] = {{d.btnOrderUp, true}, {d.btnOrderDown, false}, {d.btnPriorityUp, true}, {d.btnPriorityDown, false}};
    for (const Case& c : cases) {
      EXPECT_EQ(c.button->Caption(), "");
      TBitmap* glyph = c.button->Glyph();
      // The size is asserted first so that the pixels read below lie inside the glyph.
      ASSERT_EQ(glyph->Width(), ppWizardArrowWidth);
      ASSERT_EQ(glyph->Height(), ppWizardArrowHeight);
      // The point at the top for up, at the bottom for down, the broad side opposite; the
      // bottom-left pixel, the transparent colour, is the background.
      EXPECT_EQ(ColorToRGB(glyph->Canvas()->Pixel(5, c.up ? 0 : 4)), clBlack);
      EXPECT_EQ(ColorToRGB(glyph->Canvas()->Pixel(1, c.up ? 0 : 4)), clOlive);
      EXPECT_EQ(ColorToRGB(glyph->Canvas()->Pixel(1, c.up ? 4 : 0)), clBlack);
      EXPECT_EQ(ColorToRGB(glyph->Canvas()->Pixel(0, 5)), clOlive);
    }
    TBitmap* finish = d.imgFinish->Picture()->Bitmap();
    EXPECT_EQ(finish->Width(), 158);
    EXPECT_EQ(finish->Height(), 69);
    EXPECT_EQ(ColorToRGB(finish->Canvas()->Pixel(112, 46)), clLime) << "the check mark";
    TestKit::Click(d.btnCancel);
  });
}

// For review: the six pages as the user meets them, saved beside the test program.
TEST_F(ReportWizardDialogFixture, TheSixPagesAreSavedForReview) {
  // The link names the running program on Linux, so the folder does not depend on the working
  // directory.
  const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  const char* const names[] = {"report-wizard-1.png", "report-wizard-2.png", "report-wizard-3.png",
                               "report-wizard-4.png", "report-wizard-5.png", "report-wizard-6.png"};
  // Takes a page number counted from 1, as in the file names, while PageIndex and the array count
  // from 0. Page 3 is therefore index 2 in both.
  const auto shot = [&](TppReportWizardDialog& d, int aPage) {
    EXPECT_EQ(d.nbkPages->PageIndex(), aPage - 1);
    const std::filesystem::path file = folder / names[aPage - 1];
    // Pending messages are handled first, so that outstanding painting is done before the picture
    // is taken.
    TestKit::ProcessMessages();
    TestKit::SaveScreenshot(&d, file.string());
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
  };
  Run([&](TppReportWizardDialog& d) {
    for (const char* field : {"DEPT", "NAME", "AREA"}) {
      SelectOnly(d.lbxAvailable, field);
      TestKit::Click(d.btnSelect);
    }
    shot(d, 1);
    // Page 3 is taken before page 2 because it can only be reached while no group is chosen; once
    // DEPT is a group, Next goes straight to page 4.
    TestKit::Click(d.btnNext);
    TestKit::Click(d.btnNext);
    shot(d, 3);
    TestKit::Click(d.btnBack);
    SelectOnly(d.lbxGroupAvailable, "DEPT");
    TestKit::Click(d.btnGroupSelect);
    shot(d, 2);
    TestKit::Click(d.btnNext);
    // Chooses a grouped layout other than the stepped one that is preset.
    TestKit::Click(d.rbOutline1);
    shot(d, 4);
    TestKit::Click(d.btnNext);
    shot(d, 5);
    TestKit::Click(d.btnNext);
    shot(d, 6);
    TestKit::Click(d.btnCancel);
  });
}

}  // namespace
