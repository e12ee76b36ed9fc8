// Report layouts kept in table rows through a dataset pipeline: blob and memo fields, the row
// found by name, and the refusals.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/TemplateDialogs.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/engine/tests/PipelineTables.h"
#include "report/foundation/ReportErrors.h"

namespace templatedatabasetest {

// Fixture with one LAYOUTS table that the tests reach in two ways: templates save and load through
// the shared pipeline, while RowCount checks the stored result through a dataset of its own.
class TemplateDatabase : public PipelineTables {
 protected:
  void SetUp() override {
    PipelineTables::SetUp();
    EnsureGuiApplication();
    RegisterSampleReportClasses();
    RegisterReportClasses();
    TableDefinition d;
    // DATA and NOTE each take a template in the tests; NUM is an integer field, there so that
    // saving to it and loading from it can be refused.
    d.AddField("NAME", ADS_STRING, 20).AddField("DATA", ADS_BINARY).AddField("NOTE", ADS_MEMO).AddField("NUM", ADS_INTEGER);
    Create("LAYOUTS", d);
    table = Table("LAYOUTS");
    source.SetDataSet(table.get());
    pipeline.SetName("plLayouts");
    pipeline.SetDataSource(&source);
  }
  // Unhooks from the pipeline back to the table, so neither the pipeline nor the source still
  // points at the dataset when it is freed, and the table is gone before the base fixture tears
  // down.
  void TearDown() override {
    pipeline.SetDataSource(nullptr);
    source.SetDataSet(nullptr);
    table.reset();
    PipelineTables::TearDown();
  }
  // A report on its own form with the given bands, and its template on the layout table.
  struct Layout {
    // The template name is left unset, so a test must call SetName on the database settings before
    // it saves or loads.
    explicit Layout(TppDBPipeline* pipeline, std::initializer_list<Integer> kinds) {
      form->SetName("Form1");
      report = new TppReport(form.get());
      report->SetName("ppReport1");
      for (Integer kind : kinds) report->CreateBand(kind);
      tpl = std::make_unique<TppReportTemplate>(report);
      tpl->DatabaseSettings()->SetDataPipeline(pipeline);
      tpl->DatabaseSettings()->SetNameField("NAME");
      tpl->DatabaseSettings()->SetTemplateField("DATA");
    }
    // The template works on the report, and the report is owned by the form, so the template has
    // to go first.
    ~Layout() {
      tpl.reset();
      form.reset();
    }
    std::unique_ptr<TComponent> form = std::make_unique<TSampleForm>(nullptr);
    TppReport* report = nullptr;
    std::unique_ptr<TppReportTemplate> tpl;
  };
  // Opens a second dataset on the table, which leaves the position and state of the pipeline's own
  // dataset alone.
  int RowCount() {
    auto reader = Table("LAYOUTS");
    reader->Open();
    return reader->RecordCount();
  }

  std::unique_ptr<TDataSet> table;
  TDataSource source{nullptr};
  TppDBPipeline pipeline{nullptr};
};

TEST_F(TemplateDatabase, LayoutsGoToAndComeFromBlobAndMemoFieldsByName) {
  Layout saved(&pipeline, {ppBandKindNo::Title, ppBandKindNo::Header, ppBandKindNo::Footer});
  saved.tpl->DatabaseSettings()->SetName("Journal");
  saved.tpl->SaveToDatabase();
  saved.tpl->SaveToDatabase();  // the row found again is replaced
  // The second row differs in name, field, format and band count (four instead of three), so a
  // load that picked the wrong row would show.
  saved.tpl->DatabaseSettings()->SetName("Text journal");
  saved.tpl->DatabaseSettings()->SetTemplateField("NOTE");
  saved.tpl->SetFormat(ftASCII);
  saved.report->CreateBand(ppBandKindNo::Summary);
  saved.tpl->SaveToDatabase();
  // Three saves give two rows: "Journal" was written twice, "Text journal" once.
  EXPECT_EQ(RowCount(), 2);

  // Starts with one Detail band, so the count of 3 below shows that loading replaces the bands;
  // adding to them would give 4.
  Layout loaded(&pipeline, {ppBandKindNo::Detail});
  // The case differs from the stored "Journal" on purpose: the lookup by name must ignore it.
  loaded.tpl->DatabaseSettings()->SetName("JOURNAL");
  loaded.tpl->LoadFromDatabase();
  EXPECT_EQ(loaded.report->BandCount(), 3);
  EXPECT_EQ(loaded.tpl->Format(), ftBinary);
  loaded.tpl->DatabaseSettings()->SetName("text journal");
  loaded.tpl->DatabaseSettings()->SetTemplateField("NOTE");
  loaded.tpl->LoadFromDatabase();
  EXPECT_EQ(loaded.report->BandCount(), 4);
  // SetFormat is not called on this template, so the format must come from the stored layout.
  EXPECT_EQ(loaded.tpl->Format(), ftASCII);
}

TEST_F(TemplateDatabase, AMissingRowOrAFieldOfAnotherTypeIsRefused) {
  Layout layout(&pipeline, {ppBandKindNo::Detail});
  // Kept to check at the end that the refused loads left this very band in place, not a rebuilt
  // one.
  TppBand* detail = layout.report->GetBand(0);
  layout.tpl->DatabaseSettings()->SetName("Nobody");
  try {
    layout.tpl->LoadFromDatabase();
    ADD_FAILURE() << "loaded";
  } catch (const ETemplateLoadError& e) {
    EXPECT_STREQ(e.what(), "Record not found: Nobody");
  }
  // The name is still "Nobody", which has no row, so on load the field type must be refused before
  // the missing row is. Both directions raise the save error with the same text.
  layout.tpl->DatabaseSettings()->SetTemplateField("NUM");
  for (bool save : {true, false}) {
    try {
      if (save) layout.tpl->SaveToDatabase();
      else layout.tpl->LoadFromDatabase();
      ADD_FAILURE() << "accepted";
    } catch (const ETemplateSaveError& e) {
      EXPECT_STREQ(e.what(), "Cannot store a template to a field of this type.");
    }
  }
  layout.tpl->DatabaseSettings()->SetDataPipeline(nullptr);
  EXPECT_THROW(layout.tpl->LoadFromDatabase(), ETemplateLoadError);
  // The refused save must not leave an empty row behind.
  EXPECT_EQ(RowCount(), 0);
  ASSERT_EQ(layout.report->BandCount(), 1);
  EXPECT_EQ(layout.report->GetBand(0), detail);
}

// ---- the template dialog over the layout table ----

// Rows "Journal", "Checks" and "Audit" in the table, and a template whose dialogs the
// responder answers: the dialog's own steps first, then the message boxes they raise.
class TemplateDialog : public TemplateDatabase {
 protected:
  void SetUp() override {
    TemplateDatabase::SetUp();
    // One layout is stored under three names, and not in alphabetical order, so the sorted list in
    // the dialog can't simply be the order of saving.
    Layout rows(&pipeline, {ppBandKindNo::Detail});
    for (const char* name : {"Journal", "Checks", "Audit"}) {
      rows.tpl->DatabaseSettings()->SetName(name);
      rows.tpl->SaveToDatabase();
    }
  }
  // Runs the dialog; `user` plays the user on the shown dialog; boxes are answered from
  // `boxAnswers` in turn and collected.
  bool Show(TppTemplate& tpl, bool save, const std::function<void(TppTemplateDialog&)>& user) {
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        boxes.push_back(r.Text);
        // The box was just added, so the first one takes answer 0. A box beyond the prepared
        // answers makes at() throw instead of passing unnoticed.
        r.Result = boxAnswers.at(boxes.size() - 1);
        return;
      }
      auto* dialog = dynamic_cast<TppTemplateDialog*>(r.Subject);
      ASSERT_NE(dialog, nullptr);
      captions.push_back(r.Caption);
      // No result is set for the dialog here; it has to come from what `user` clicks.
      user(*dialog);
    });
    return save ? tpl.ShowSaveDatabaseDialog() : tpl.ShowOpenDatabaseDialog();
  }
  std::vector<TModalResult> boxAnswers;
  std::vector<String> boxes;
  std::vector<String> captions;
};

TEST_F(TemplateDialog, OpenRefusesANameNotInTheTableAndADoubleClickOpensAListedOne) {
  Layout layout(&pipeline, {ppBandKindNo::Detail});
  int created = 0;  // the template dialog, given before it shows
  layout.tpl->OnDialogCreate = [&](TppTemplate*, TObject* dialog) {
    // Show records the caption when the dialog runs, so an empty list proves that this event came
    // earlier.
    created += dynamic_cast<TppTemplateDialog*>(dialog) != nullptr && captions.empty();
  };
  boxAnswers = {mrOk};
  const bool accepted = Show(*layout.tpl, false, [&](TppTemplateDialog& d) {
    EXPECT_EQ(d.GetTemplateNames()->Text(), "Audit\r\nChecks\r\nJournal\r\n");
    EXPECT_EQ(d.btnOK->Caption(), "&Open...");
    d.edtTemplateName->SetText("Payroll");
    d.btnOK->Click();
    // Asks by hand what the modal loop would ask, so the refusal can be checked while the dialog
    // is still up.
    EXPECT_FALSE(d.CloseQuery());
    EXPECT_EQ(boxes, (std::vector<String>{"Record not found: Payroll"}));
    // Index 1 of Audit, Checks, Journal is "Checks". No OK click follows, so the double click
    // alone must accept the dialog.
    d.lbxTemplates->SetItemIndex(1);
    d.lbxTemplatesDblClick(d.lbxTemplates);
    EXPECT_EQ(d.GetTemplateName(), "Checks");
  });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(captions, (std::vector<String>{"Open"}));
  EXPECT_EQ(layout.tpl->DatabaseSettings()->Name(), "Checks");
  // An empty name keeps the dialog open without a word; Cancel leaves the name.
  EXPECT_FALSE(Show(*layout.tpl, false, [&](TppTemplateDialog& d) {
    d.edtTemplateName->SetText("");
    d.btnOK->Click();
    EXPECT_FALSE(d.CloseQuery());
    d.btnCancel->Click();
  }));
  // Still the one box from the first dialog: the empty name raised none.
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(layout.tpl->DatabaseSettings()->Name(), "Checks");
}

TEST_F(TemplateDialog, SaveAsksBeforeReplacingAStoredLayout) {
  Layout layout(&pipeline, {ppBandKindNo::Title});
  layout.tpl->DatabaseSettings()->SetName("journal");
  // No answers the CloseQuery called by hand, Yes the one from the modal loop after the callback
  // returns.
  boxAnswers = {mrNo, mrYes};
  const bool accepted = Show(*layout.tpl, true, [&](TppTemplateDialog& d) {
    EXPECT_EQ(d.GetTemplateName(), "journal");
    EXPECT_EQ(d.btnOK->Caption(), "&Save");
    d.btnOK->Click();
    EXPECT_FALSE(d.CloseQuery());
    EXPECT_EQ(boxes, (std::vector<String>{"journal already exists.\r\n\r\nReplace existing report?"}));
    d.btnOK->Click();  // the loop asks once more; Yes closes
  });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(captions, (std::vector<String>{"Save journal As"}));
  EXPECT_EQ(boxes.size(), 2u);
  // The stored name is "Journal", so saving as "journal" must replace that row and keep the count
  // at 3.
  layout.tpl->SaveToDatabase();
  EXPECT_EQ(RowCount(), 3);

  // A new name closes at once and is stored as a new row.
  boxes.clear();
  EXPECT_TRUE(Show(*layout.tpl, true, [&](TppTemplateDialog& d) {
    d.edtTemplateName->SetText("Quarterly");
    d.btnOK->Click();
  }));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(layout.tpl->DatabaseSettings()->Name(), "Quarterly");
  layout.tpl->SaveToDatabase();
  EXPECT_EQ(RowCount(), 4);
}

}  // namespace templatedatabasetest
