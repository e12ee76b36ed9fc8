// The outline settings dialog as a user meets it: the tree of the report's outline participants,
// the Enabled switch greying the tree, live previews on the worker (coalesced, cancelled at
// close, a failure reported once), the report's settings untouched by Cancel and set by OK, the
// real report's outline in the preview, and the layout kept in 96-pixels-per-inch units.
#include "report/designer/dialogs/OutlineSettingsDialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "report/designer/toolwindows/CheckTreeView.h"
#include "report/designer/tests/DialogRun.h"
#include "report/designer/tests/FakeOutlinePreviewSource.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/SubReport.h"
#include "report/engine/tests/GroupTestKit.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/preview/OutlineViewer.h"

namespace {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using fake_outline::TFakeSource;

// Hands the dialog's worker a source the test keeps, so its record outlives the dialog.
class TBorrowedSource : public IppOutlinePreviewSource {
 public:
  explicit TBorrowedSource(TFakeSource* aSource) : source_(aSource) {}
  TppPublisher* Publisher() override { return nullptr; }
  void Apply(const TppOutlinePreviewRequest& aRequest) override { source_->Apply(aRequest); }
  void Generate(TppDevice* aDevice) override { source_->Generate(aDevice); }
  void Restore() override { source_->Restore(); }
  void Cancel() override { source_->Cancel(); }

 private:
  TFakeSource* source_;
};

// Serves the worker's handed-over calls until the condition holds or five seconds pass.
template <class F>
bool ServeUntil(F done) {
  const auto deadline = TClock::now() + 5s;
  while (!done() && TClock::now() < deadline) CheckSynchronize(10);
  return done();
}

// The item texts of a tree in tree order, each indented two spaces a level, with "[x]" for a
// checked check-tree node.
std::vector<std::string> Lines(TTreeView* aTree, bool aChecks) {
  std::vector<std::string> lines;
  TTreeNodes* items = aTree->Items();
  for (int i = 0; i < items->Count(); ++i) {
    TTreeNode* node = items->Item(i);
    std::string line(static_cast<std::size_t>(2 * node->Level()), ' ');
    if (aChecks) line += TppCheckTreeView::IsChecked(node) ? "[x] " : "[ ] ";
    lines.push_back(line + node->Text());
  }
  return lines;
}

class OutlineSettingsDialogTest : public GroupPagesFixture {
 protected:
  OutlineSettingsDialogTest() {
    EnsureGuiApplication();
    // Twelve rows in three groups of four: with the page header, seven bands of 10 mm fill a
    // page of 80 mm, so page 1 holds groups A and B, page 2 adds C and page 3 ends C.
    std::vector<std::string> data;
    for (char key : {'A', 'B', 'C'})
      for (char n = '0'; n < '4'; ++n) data.push_back(std::string{key, n});
    UseRows(data);
    group = AddGroup("G");
    group->SetName("grpKey");
    AddDetail();
    report->SetName("rptOrders");
    report->SetPassSetting(psTwoPass);
  }

  // Opens the registered dialog on the report; `act` runs in it and ends it.
  void Open(const std::function<void(TppOutlineSettingsDialog&)>& act, TFakeSource* aFake = nullptr) {
    TppForm* form = ppCreateReplaceableForm(TppCustomOutlineSettingsDialog::StaticClass(), nullptr);
    auto* dialog = dynamic_cast<TppOutlineSettingsDialog*>(form);
    ASSERT_NE(dialog, nullptr);
    if (aFake)
      dialog->PreviewSourceFactory = [aFake](TppReport*, std::vector<TppOutlineSettings*>) {
        return std::make_unique<TBorrowedSource>(aFake);
      };
    dialog->SetReport(report);
    run.Show<TppOutlineSettingsDialog>(dialog, act);
    EXPECT_EQ(run.Shown, 1);
  }

  static void PressPreview(TppOutlineSettingsDialog& d) {
    TestKit::Click(d.spbPreview);
    ASSERT_TRUE(d.spbPreview->Down());
  }

  // A press on the node's check picture, as in the tree.
  static void PressCheck(TppOutlineSettingsDialog& d, int aIndex) {
    TTreeNode* node = d.CheckTree()->Items()->Item(aIndex);
    const TRect text = node->DisplayRect(true);
    TestKit::Click(d.CheckTree(), text.Left - 8, (text.Top + text.Bottom) / 2);
  }

  TPrivateSettingsStorage storage{"kovar-outline-settings"};
  TDialogRun run;
  TppGroup* group = nullptr;
};

TEST_F(OutlineSettingsDialogTest, TheTreeShowsEachParticipantAndSkipsSubreportsThatAreNoSection) {
  report->SetName("");
  group->OutlineSettings()->SetCreateNode(false);
  // One subreport of each print behaviour in the detail band, each with a group of its own; the
  // fixed one also holds a section subreport of its own.
  const auto addSubReport = [this](TppBand* aBand, const char* aName, TppPrintBehaviorType aBehavior) {
    auto* sub = new TppSubReport(&form);
    sub->SetName(aName);
    sub->SetBand(aBand);
    sub->InitNewComponent();
    sub->SetPrintBehavior(aBehavior);
    TppChildReport* child = sub->Report();
    if (!child->FindBand(ppBandKindNo::Detail)) (new TppDetailBand(&form))->SetReport(child);
    auto* inner = new TppGroup(&form);
    inner->SetName(String(aName) + "Group");
    inner->SetReport(child);
    return sub;
  };
  addSubReport(detail, "subSection", pbSection);
  addSubReport(detail, "subChild", pbChild);
  TppSubReport* fixed = addSubReport(detail, "subFixed", pbFixed);
  addSubReport(fixed->Report()->FindBand(ppBandKindNo::Detail), "subNested", pbSection);
  Open([](TppOutlineSettingsDialog& d) {
    const std::vector<std::string> expected = {
        "[x] Main",
        "  [ ] grpKey",
        "    [x] subSection",
        "      [x] subSectionGroup",
        "    [x] subChildGroup",
        "    [x] subFixedGroup",
        // The innermost group holds its report's detail subreports.
        "      [x] subNested",
        "        [x] subNestedGroup",
    };
    EXPECT_EQ(Lines(d.CheckTree(), true), expected);
    d.btnCancel->Click();
  });
}

TEST_F(OutlineSettingsDialogTest, UntickingEnabledGreysTheTreeAndTickingBringsTheChecksBack) {
  group->OutlineSettings()->SetCreateNode(false);
  Open([](TppOutlineSettingsDialog& d) {
    const auto images = [&d] {
      std::vector<Integer> result;
      for (int i = 0; i < d.CheckTree()->Items()->Count(); ++i) result.push_back(d.CheckTree()->Items()->Item(i)->ImageIndex());
      return result;
    };
    EXPECT_EQ(images(), (std::vector<Integer>{1, 0}));
    TestKit::Click(d.cbxEnabled);
    EXPECT_FALSE(d.cbxEnabled->Checked());
    EXPECT_FALSE(d.cbxCreatePageNodes->Enabled());
    EXPECT_FALSE(d.CheckTree()->Enabled());
    EXPECT_EQ(images(), (std::vector<Integer>{3, 2}));
    TestKit::Click(d.cbxEnabled);
    EXPECT_TRUE(d.cbxCreatePageNodes->Enabled());
    EXPECT_TRUE(d.CheckTree()->Enabled());
    EXPECT_EQ(images(), (std::vector<Integer>{1, 0}));
    d.btnCancel->Click();
  });
}

TEST_F(OutlineSettingsDialogTest, QuickChangesRunOneAtATimeAndTheLastRunCarriesTheFinalChoices) {
  TFakeSource fake;
  TppOutlinePreviewRequest last;
  Open(
      [&](TppOutlineSettingsDialog& d) {
        PressPreview(d);
        EXPECT_EQ(ppPreviewThreadCount(), 1);
        fake.WaitUntilStarted(1);
        const auto first = TClock::now();
        PressCheck(d, 1);
        TestKit::Click(d.cbxCreatePageNodes);
        PressCheck(d, 0);
        EXPECT_LT(TClock::now() - first, 50ms);
        last = d.CurrentChoices();
        EXPECT_TRUE(ServeUntil([&] {
          const auto runs = fake.Runs();
          return runs.size() >= 2 && runs.back().ReachedEnd;
        }));
        d.btnCancel->Click();
      },
      &fake);
  const std::vector<fake_outline::TRunRecord> runs = fake.Runs();
  ASSERT_GE(runs.size(), 2u);
  EXPECT_FALSE(fake.Overlapped());
  // Every run but the last was overtaken: cancelled, or dropped before it generated.
  for (std::size_t i = 0; i + 1 < runs.size(); ++i) EXPECT_FALSE(runs[i].ReachedEnd) << i;
  EXPECT_EQ(runs.back().Request, last);
  EXPECT_FALSE(last.CreatePageNodes);
  EXPECT_EQ(last.PageLimit, 5);
  EXPECT_EQ(ppPreviewThreadCount(), 0);
}

TEST_F(OutlineSettingsDialogTest, ClosingCancelsARunningEntireReportPreviewInsteadOfWaitingForIt) {
  TFakeSource fake;
  fake.RunTime = 10s;
  TClock::time_point closing;
  Open(
      [&](TppOutlineSettingsDialog& d) {
        TestKit::Click(d.rbEntireReport);
        EXPECT_FALSE(d.edtPages->Enabled());
        PressPreview(d);
        fake.WaitUntilStarted(1);
        closing = TClock::now();
        d.btnCancel->Click();
      },
      &fake);
  EXPECT_LT(TClock::now() - closing, 2s);
  const std::vector<fake_outline::TRunRecord> runs = fake.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].Request.PageLimit, 0);
  EXPECT_TRUE(runs[0].Cancelled);
  EXPECT_FALSE(runs[0].ReachedEnd);
}

TEST_F(OutlineSettingsDialogTest, AFailedPreviewIsReportedOnceAndThePreviewButtonStaysOff) {
  TFakeSource fake;
  fake.RunTime = 1ms;
  fake.Fail = true;
  Open(
      [&](TppOutlineSettingsDialog& d) {
        PressPreview(d);
        EXPECT_TRUE(ServeUntil([&] { return !d.spbPreview->Enabled(); }));
        EXPECT_FALSE(d.spbPreview->Down());
        EXPECT_FALSE(d.Viewer()->Visible() && d.pnlOutlinePreview->Visible());
        d.btnCancel->Click();
      },
      &fake);
  EXPECT_EQ(run.Texts(), std::vector<String>{"Can't generate report. Preview is not available."});
}

TEST_F(OutlineSettingsDialogTest, CancelKeepsTheReportsSettingsAndOKTakesTheChoices) {
  report->OutlineSettings()->SetCreatePageNodes(true);
  group->OutlineSettings()->SetCreateNode(true);
  TFakeSource fake;
  fake.RunTime = 1ms;
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    Open(
        [&](TppOutlineSettingsDialog& d) {
          PressPreview(d);
          PressCheck(d, 1);
          TestKit::Click(d.cbxCreatePageNodes);
          // Quick changes may coalesce into one run; the last run carries the final choices.
          EXPECT_TRUE(ServeUntil([&] {
            const auto runs = fake.Runs();
            return !runs.empty() && fake.Restores() == static_cast<int>(runs.size()) &&
                   runs.back().Request == d.CurrentChoices();
          }));
          (ok ? d.btnOK : d.btnCancel)->Click();
        },
        &fake);
    EXPECT_TRUE(report->OutlineSettings()->Enabled());
    EXPECT_EQ(report->OutlineSettings()->CreatePageNodes(), !ok);
    EXPECT_EQ(group->OutlineSettings()->CreateNode(), !ok);
    EXPECT_EQ(report->PassSetting(), psTwoPass);
  }
}

TEST_F(OutlineSettingsDialogTest, ThePreviewShowsTheRealReportsOutlineUpToThePageLimit) {
  report->OutlineSettings()->SetCreatePageNodes(false);
  struct TCase {
    Integer PageLimit;  // 0: Entire Report
    std::vector<std::string> Shown;
  };
  // Page 1 starts groups A and B, page 2 starts C; a limit beyond the last page shows its outline.
  const TCase cases[] = {{1, {"A", "B"}}, {2, {"A", "B", "C"}}, {999, {"A", "B", "C"}}, {0, {"A", "B", "C"}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.PageLimit);
    Open([&](TppOutlineSettingsDialog& d) {
      if (c.PageLimit == 0) {
        TestKit::Click(d.rbEntireReport);
      } else {
        d.udPages->SetPosition(static_cast<SmallInt>(c.PageLimit));
      }
      PressPreview(d);
      TppOutlineViewer* viewer = d.Viewer();
      EXPECT_TRUE(ServeUntil([&] { return viewer->NodeCount() > 0; }));
      std::vector<std::string> groups;
      for (const std::string& line : Lines(viewer, false)) {
        const std::size_t start = line.find_first_not_of(' ');
        const std::string text = start == std::string::npos ? std::string() : line.substr(start);
        if (text == "A" || text == "B" || text == "C") groups.push_back(text);
      }
      EXPECT_EQ(groups, c.Shown);
      EXPECT_EQ(viewer->Completed(), c.PageLimit != 1 && c.PageLimit != 2);
      d.btnCancel->Click();
    });
    EXPECT_EQ(report->PassSetting(), psTwoPass);
  }
}

TEST_F(OutlineSettingsDialogTest, TheLayoutOpensCentredAndKeepsTheWidthWithThePreviewShown) {
  // A storage of its own: the other tests' dialogs saved their layouts.
  TPrivateSettingsStorage fresh("kovar-outline-layout");
  Integer widthWithPreview = 0;
  Open([&](TppOutlineSettingsDialog& d) {
    // The preview hidden, the form is the preview panel (its default width 233, + 2) narrower.
    EXPECT_EQ(d.ClientWidth(), 500 - 235);
    EXPECT_EQ(d.ClientHeight(), 300);
    // Centred as it stood before the preview was hidden.
    const Integer fullWidth = d.Width() + 235;
    EXPECT_EQ(d.Left(), static_cast<Integer>(std::trunc(Screen->Width() / 2.0 - fullWidth / 2.0)));
    EXPECT_FALSE(d.pnlOutlinePreview->Visible());
    PressPreview(d);
    EXPECT_TRUE(d.pnlOutlinePreview->Visible());
    d.SetWidth(d.Width() + 40);
    widthWithPreview = d.Width();
    d.udPages->SetPosition(7);
    d.btnCancel->Click();
  });
  std::unique_ptr<TppIniStorage> stored = TppIniStoragePlugIn::CreateInstance();
  EXPECT_EQ(stored->ReadInteger("OutlineSettingsDialog", "FormWidth", 0), widthWithPreview);
  EXPECT_EQ(stored->ReadInteger("OutlineSettingsDialog", "PageLimit", 0), 7);
  EXPECT_TRUE(stored->ReadBool("OutlineSettingsDialog", "ShowPreview", false));
  // Opened again, the preview is hidden and the form is narrower by the preview's width.
  Open([&](TppOutlineSettingsDialog& d) {
    EXPECT_FALSE(d.spbPreview->Down());
    EXPECT_EQ(d.Width(), widthWithPreview - d.pnlOutlinePreview->Width() - 2);
    EXPECT_EQ(d.udPages->Position(), 7);
    d.btnCancel->Click();
  });
}

}  // namespace

// On a screen of 144 pixels per inch the form is half as large again as its 96-pixels-per-inch
// design, and what it stores is two thirds of the screen pixels.
TEST_F(OutlineSettingsDialogTest, OnAScreenOf144PixelsPerInchTheLayoutIsScaledAndStoredAt96) {
  TPrivateSettingsStorage fresh("kovar-outline-layout-144");
  SetScreenPixelsPerInchForTest(144);
  struct TReset {
    ~TReset() { ResetScreenPixelsPerInchForTest(); }
  } reset;
  Open([&](TppOutlineSettingsDialog& d) {
    // 500 × 300 is 750 × 450; the hidden preview, 233 scaled to 350, and 2 are taken off.
    EXPECT_EQ(d.pnlOutlinePreview->Width(), 350);
    EXPECT_EQ(d.ClientWidth(), 750 - 352);
    EXPECT_EQ(d.ClientHeight(), 450);
    EXPECT_EQ(d.Left(), static_cast<Integer>(std::trunc(Screen->Width() / 2.0 - (d.Width() + 352) / 2.0)));
    PressPreview(d);
    EXPECT_EQ(d.ClientWidth(), 750);
    // Within the 800 × 600 offscreen screen.
    d.SetWidth(780);
    d.SetHeight(570);
    d.btnCancel->Click();
  });
  std::unique_ptr<TppIniStorage> stored = TppIniStoragePlugIn::CreateInstance();
  EXPECT_EQ(stored->ReadInteger("OutlineSettingsDialog", "FormWidth", 0), 520);
  EXPECT_EQ(stored->ReadInteger("OutlineSettingsDialog", "FormHeight", 0), 380);
  EXPECT_EQ(stored->ReadInteger("OutlineSettingsDialog", "PreviewWidth", 0), 233);
  Open([&](TppOutlineSettingsDialog& d) {
    EXPECT_EQ(d.Height(), 570);
    EXPECT_EQ(d.pnlOutlinePreview->Width(), 350);
    EXPECT_EQ(d.Width(), 780 - 352);
    d.btnCancel->Click();
  });
}
