// The print-to-file setup dialog on a real report: choices made band by band reach the text
// components, their bands and the report only on OK.
#include "report/designer/dialogs/PrintToFileSetupDialog.h"

#include <limits>

#include <gtest/gtest.h>

#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ListBox.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBText.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"

namespace {

// The user picks the entry of a list box that shows the text.
void ClickItem(TListBox* aList, const String& aText) {
  const Integer at = aList->Items()->IndexOf(aText);
  ASSERT_GE(at, 0) << aText;
  aList->SetItemIndex(at);
  aList->OnChange.CallIfAssigned(aList);
}

// The user picks a band by its place in the list, as two bands may read alike.
void ClickBand(TListBox* aBands, TppBand* aBand) {
  const Integer at = aBands->Items()->IndexOfObject(aBand);
  ASSERT_GE(at, 0);
  aBands->SetItemIndex(at);
  aBands->OnChange.CallIfAssigned(aBands);
}

std::vector<String> Entries(TListBox* aList) {
  std::vector<String> entries;
  for (int i = 0; i < aList->Items()->Count(); ++i) entries.push_back(aList->Items()->Strings(i));
  return entries;
}

using Names = std::vector<String>;

// A group header that reads as its break field alone, so two headers on one field read alike.
class TFieldHeaderBand : public TppGroupHeaderBand {
  KOVAR_CLASS(TFieldHeaderBand, TppGroupHeaderBand)
  using OwnerType = TComponent;
  explicit TFieldHeaderBand(TComponent* AOwner) : TppGroupHeaderBand(AOwner) {}
  String GetDescription() override { return Group() ? Group()->BreakName() : String(); }
};

// A title band with "Heading", a detail band with "Name", "Code" and "Amount", and a summary
// band with no text at all.
class PrintToFileSetupDialogTest : public ::testing::Test {
 protected:
  PrintToFileSetupDialogTest() {
    EnsureGuiApplication();
    report = new TppReport(&form);
    title = AddBand<TppTitleBand>();
    detail = AddBand<TppDetailBand>();
    summary = AddBand<TppSummaryBand>();
    titleText = AddText(title, "Heading");
    name = AddText(detail, "Name");
    code = AddText(detail, "Code");
    amount = AddText(detail, "Amount");
  }

  template <class B>
  B* AddBand() {
    auto* band = new B(&form);
    band->SetReport(report);
    return band;
  }
  TppLabel* AddText(TppBand* aBand, const String& aUserName) {
    auto* text = new TppLabel(&form);
    text->SetBand(aBand);
    text->SetUserName(aUserName);
    return text;
  }

  void Open(const std::function<void(TppPrintToFileSetupDialog&)>& act) {
    auto* dialog = NewForm<TppPrintToFileSetupDialog>(nullptr);
    dialog->SetReport(report);
    dialog->SetCurrentReport(report);
    dialog->SetLanguageIndex(0);
    run.Show<TppPrintToFileSetupDialog>(dialog, act);
    EXPECT_EQ(run.Shown, 1);
  }

  TComponent form{nullptr};
  TppReport* report;
  TppBand *title, *detail, *summary;
  TppLabel *titleText, *name, *code, *amount;
  TDialogRun run;
};

}  // namespace

TEST_F(PrintToFileSetupDialogTest, OkWritesTheChoicesOfEveryBand) {
  summary->SetSave(true);
  Open([this](TppPrintToFileSetupDialog& d) {
    EXPECT_EQ(d.Caption(), "Print to File Setup");
    EXPECT_FALSE(d.edtSaveLength->Visible()) << "comma delimited at first";
    Choose(d.cbxTextFileType, "Fixed Length");
    EXPECT_TRUE(d.edtSaveLength->Visible());
    ClickItem(d.lbxBands, detail->GetDescription());
    EXPECT_EQ(Entries(d.lbxItemsAvailable), (Names{"Amount", "Code", "Name"}));
    ClickItem(d.lbxItemsAvailable, "Code");
    TestKit::Click(d.spbSelectItem);
    ClickItem(d.lbxItemsAvailable, "Amount");
    TestKit::Click(d.spbSelectItem);
    EXPECT_EQ(Entries(d.lbxItemsSelected), (Names{"Code", "Amount"}));
    ClickItem(d.lbxItemsSelected, "Amount");
    TypeInto(d.edtSaveLength, "12");
    TestKit::Click(d.spbDragUp);
    EXPECT_EQ(Entries(d.lbxItemsSelected), (Names{"Amount", "Code"}));
    // The title band's text is chosen too; coming back finds the detail band as it was left.
    ClickItem(d.lbxBands, title->GetDescription());
    TestKit::Click(d.spbSelectAllItems);
    ClickItem(d.lbxBands, detail->GetDescription());
    EXPECT_EQ(Entries(d.lbxItemsSelected), (Names{"Amount", "Code"}));
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(run.Result, mrOk);
  // Orders count from 0 within each band.
  for (auto [text, save, order, length] : {std::tuple{amount, true, 0, 12}, std::tuple{code, true, 1, 0},
                                           std::tuple{name, false, -1, 0}, std::tuple{titleText, true, 0, 0}}) {
    SCOPED_TRACE(text->UserName());
    EXPECT_EQ(text->Save(), save);
    EXPECT_EQ(text->GetSaveOrder(), order);
    EXPECT_EQ(text->SaveLength(), length);
  }
  EXPECT_TRUE(detail->Save());
  EXPECT_TRUE(title->Save());
  EXPECT_TRUE(summary->Save()) << "a band without texts is left alone";
  EXPECT_TRUE(report->AllowPrintToFile());
  EXPECT_EQ(report->TextFileType(), ftFixedLength);
}

TEST_F(PrintToFileSetupDialogTest, CancelChangesNothingAndNoChoiceLeavesPrintToFileOff) {
  code->SetSave(true);
  detail->SetSave(true);
  const auto deselectAll = [this](TppPrintToFileSetupDialog& d) {
    ClickItem(d.lbxBands, detail->GetDescription());
    EXPECT_EQ(Entries(d.lbxItemsSelected), Names{"Code"});
    TestKit::Click(d.spbDeselectAllItems);
    EXPECT_FALSE(d.spbDeselectItem->Enabled());
  };
  Open([&](TppPrintToFileSetupDialog& d) {
    deselectAll(d);
    TestKit::Click(d.btnCancel);
  });
  EXPECT_TRUE(code->Save());
  EXPECT_TRUE(detail->Save());
  Open([&](TppPrintToFileSetupDialog& d) {
    deselectAll(d);
    TestKit::Click(d.btnOK);
  });
  EXPECT_FALSE(code->Save());
  EXPECT_FALSE(detail->Save()) << "every text of the band went back";
  EXPECT_FALSE(report->AllowPrintToFile());
}

// The report's file name comes in with ".txt" where it has no extension; the File button's
// choice becomes the name the report keeps.
TEST_F(PrintToFileSetupDialogTest, FileNamesGetATextExtension) {
  auto* dialog = NewForm<TppPrintToFileSetupDialog>(nullptr);
  for (auto [given, shown] : {std::pair<String, String>{"report", "report.txt"}, {"report.", "report.txt"},
                              {"c:\\a.b\\report", "c:\\a.b\\report"}, {"out.csv", "out.csv"}, {"", ""}}) {
    dialog->SetFileName(given);
    EXPECT_EQ(dialog->FileName(), shown) << given;
    EXPECT_EQ(dialog->edtFileName->Text(), shown);
  }
  delete dialog;
  report->SetTextFileName("journal");
  String offered;
  run.Other = [&](TModalRequest& r) {
    if (r.Kind != mkFileSave) return;
    offered = r.Value;
    r.Value = "gl-export";
    r.Result = mrOk;
  };
  String chosen;
  Open([&](TppPrintToFileSetupDialog& d) {
    EXPECT_EQ(d.edtFileName->Text(), "journal.txt");
    TestKit::Click(d.btnFile);
    chosen = d.FileName();
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(offered, "journal.txt");
  // The save dialog completes the name with its folder and the filter's extension.
  EXPECT_NE(chosen.find("gl-export."), String::npos) << chosen;
  EXPECT_EQ(report->TextFileName(), chosen);
}

// A detail band (labels A, B, C), two group headers breaking on one field and reading alike
// (DB texts D and E in the first, label F in the second) and a page footer without texts: each
// header keeps its own choices, and the footer keeps its Save.
TEST_F(PrintToFileSetupDialogTest, BandsOnOneFieldKeepTheirOwnChoices) {
  auto* report2 = new TppReport(&form);
  auto* detail2 = new TppDetailBand(&form);
  detail2->SetReport(report2);
  TppGroupHeaderBand* headers[2];
  for (TppGroupHeaderBand*& header : headers) {
    auto* group = new TppGroup(&form);
    group->SetReport(report2);
    group->SetBreakName("Department");
    header = new TFieldHeaderBand(&form);
    header->SetGroup(group);
  }
  ASSERT_EQ(headers[0]->GetDescription(), headers[1]->GetDescription());
  auto* footer = new TppFooterBand(&form);
  footer->SetReport(report2);
  footer->SetSave(true);
  const auto add = [&](TppCustomText* aText, TppBand* aBand, const String& aName) {
    aText->SetBand(aBand);
    aText->SetUserName(aName);
    return aText;
  };
  TppCustomText* a = add(new TppLabel(&form), detail2, "A");
  TppCustomText* b = add(new TppLabel(&form), detail2, "B");
  TppCustomText* c = add(new TppLabel(&form), detail2, "C");
  TppCustomText* dText = add(new TppDBText(&form), headers[0], "D");
  TppCustomText* e = add(new TppDBText(&form), headers[0], "E");
  TppCustomText* f = add(new TppLabel(&form), headers[1], "F");
  report = report2;
  Open([&](TppPrintToFileSetupDialog& d) {
    EXPECT_EQ(d.lbxBands->Items()->IndexOf("Department"), d.lbxBands->Items()->IndexOfObject(headers[0]));
    ClickBand(d.lbxBands, detail2);
    ClickItem(d.lbxItemsAvailable, "C");
    TestKit::Click(d.spbSelectItem);
    ClickItem(d.lbxItemsAvailable, "A");
    TestKit::Click(d.spbSelectItem);
    ClickBand(d.lbxBands, headers[0]);
    ClickItem(d.lbxItemsAvailable, "D");
    TestKit::Click(d.spbSelectItem);
    ClickBand(d.lbxBands, headers[1]);
    EXPECT_EQ(Entries(d.lbxItemsAvailable), Names{"F"}) << "the second header has its own list";
    TestKit::Click(d.spbSelectItem);
    EXPECT_EQ(Entries(d.lbxItemsSelected), Names{"F"});
    TestKit::Click(d.spbDeselectItem);
    ClickBand(d.lbxBands, headers[0]);
    EXPECT_EQ(Entries(d.lbxItemsSelected), Names{"D"});
    EXPECT_EQ(Entries(d.lbxItemsAvailable), Names{"E"});
    ClickBand(d.lbxBands, detail2);
    EXPECT_EQ(Entries(d.lbxItemsSelected), (Names{"C", "A"}));
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(run.Result, mrOk);
  for (auto [text, save, order] : {std::tuple{c, true, 0}, std::tuple{a, true, 1}, std::tuple{b, false, -1},
                                   std::tuple{dText, true, 0}, std::tuple{e, false, -1}, std::tuple{f, false, -1}}) {
    SCOPED_TRACE(text->UserName());
    EXPECT_EQ(text->Save(), save);
    if (save) {
      EXPECT_EQ(text->GetSaveOrder(), order);
    }
  }
  EXPECT_TRUE(detail2->Save());
  EXPECT_TRUE(headers[0]->Save());
  EXPECT_FALSE(headers[1]->Save());
  EXPECT_TRUE(footer->Save()) << "a band without texts is left alone";
}

// The length edit works on the chosen entry of the selected list; while that list has no
// chosen entry it is disabled.
TEST_F(PrintToFileSetupDialogTest, TheSaveLengthEditNeedsAChosenEntry) {
  report->SetTextFileType(ftFixedLength);
  Open([this](TppPrintToFileSetupDialog& d) {
    ClickItem(d.lbxBands, detail->GetDescription());
    EXPECT_TRUE(d.edtSaveLength->Visible());
    EXPECT_FALSE(d.edtSaveLength->Enabled()) << "nothing selected yet";
    ClickItem(d.lbxItemsAvailable, "Code");
    TestKit::Click(d.spbSelectItem);
    EXPECT_TRUE(d.edtSaveLength->Enabled());
    TypeInto(d.edtSaveLength, "7");
    TestKit::Click(d.spbDeselectItem);
    EXPECT_FALSE(d.edtSaveLength->Enabled());
    ClickItem(d.lbxBands, title->GetDescription());
    EXPECT_FALSE(d.edtSaveLength->Enabled());
    TestKit::Click(d.spbSelectAllItems);
    EXPECT_TRUE(d.edtSaveLength->Enabled());
    TestKit::Click(d.btnOK);
  });
  EXPECT_FALSE(code->Save());
  EXPECT_EQ(code->SaveLength(), 0) << "a deselected entry's length is not written";
  EXPECT_TRUE(titleText->Save());
}

// Saved settings come first by their number, however large it is; the unsaved ones, and a
// saved one without an order, follow in the order they had.
TEST(PrintToFileSaveOrder, SavedSettingsSortByNumberBeforeTheOthers) {
  struct Case {
    const char* name;
    bool save;
    Integer order;
  };
  const Case given[] = {{"big", true, 100000000}, {"off", false, -1}, {"mark", true, 99999999},
                        {"max", true, std::numeric_limits<Integer>::max() - 1}, {"seven", true, 7},
                        {"noOrder", true, -1}, {"off2", false, 3}};
  TComponent owner(nullptr);
  std::vector<TppSaveSetting*> settings;
  for (const Case& c : given) {
    auto* setting = new TppSaveSetting(&owner);
    setting->UserName = c.name;
    setting->Save = c.save;
    setting->SaveOrder = c.order;
    settings.push_back(setting);
  }
  TppPrintToFileSetupDialog::SortSettings(settings);
  std::vector<String> names;
  for (const TppSaveSetting* setting : settings) names.push_back(setting->UserName);
  EXPECT_EQ(names, (Names{"seven", "mark", "big", "max", "off", "noOrder", "off2"}));
}
