// The journal dialog's reports on the report writer: each printed over seeded rows into its
// preview, whose pages are read back as page dumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/journal/QRJNDia.h"
#include "app/tests/JournalDialogSupport.h"
#include "app/tests/SampleFolders.h"
#include "platform/data/Fields.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/ProcessUsage.h"
#include "platform/runtime/StringList.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/Text.h"
#include "report/engine/tests/PageDump.h"
#include "report/script/CodeModule.h"
#include "report/foundation/PrinterSetup.h"
#include "platform/gui/Keyboard.h"
#include "report/preview/Preview.h"
#include "report/preview/PrintPreview.h"
#include "report/preview/TextSearchPreview.h"
#include "report/preview/Viewer.h"

namespace {

// The texts of a page dump (labels, database texts, calculations and system variables) as
// "left top text", in page order.
std::vector<std::string> Texts(const std::string& dump) {
  std::vector<std::string> texts;
  for (const std::string& line : ppSplitDumpLines(dump)) {
    const std::size_t open = line.find(" text=\"");
    if (open == std::string::npos) continue;
    std::istringstream fields(line);
    std::string kind, left, top;
    fields >> kind >> left >> top;
    const std::string text = line.substr(open + 7, line.find('"', open + 7) - open - 7);
    texts.push_back(left + " " + top + " " + text);
  }
  return texts;
}

// The one line of a dump that shows `text`.
std::string LineWith(const std::string& dump, const std::string& text) {
  for (const std::string& line : ppSplitDumpLines(dump))
    if (line.find(" text=\"" + text + "\"") != std::string::npos) return line;
  return std::string();
}

// What one preview showed.
struct Preview {
  String report, caption;
  std::vector<std::string> pages;
};

// Prints `report` of the dialog; the preview's pages are dumped while it is shown.
Preview PrintAndDump(TppReport* report) {
  Preview shown;
  TModalResponderScope responder([&](TModalRequest& r) {
    auto* preview = dynamic_cast<TppPrintPreview*>(r.Subject);
    if (r.Kind != mkForm || !preview) return;
    shown.report = preview->Owner()->Name();
    shown.caption = preview->Caption();
    TppViewer* viewer = preview->Viewer();
    for (;;) {
      TppPage* page = viewer->GetCurrentPage();
      if (!page) break;
      shown.pages.push_back(ppDumpPage(page));
      if (page->LastPage()) break;
      viewer->NextPage();
      TestKit::ProcessMessages();
      if (viewer->GetCurrentPage() == page) break;
    }
    preview->SetModalResult(mrOk);
  });
  report->Print();
  return shown;
}

void Query(TAdsQuery* query, const String& statement) {
  query->Close();
  query->SQL()->Clear();
  query->SQL()->Add(statement);
  query->Open();
}

const char* const kJournalRows =
    "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,GLDESC,DEBIT,CREDIT,CHAR1,CHAR2,USERID\n"
    "D,CC100,6100,SGPS001,10.00,Salaries,10.00,0,BASIC,Ann,MASTER\n"
    "C,,2200,SGPS001,4.50,Salaries payable,0,4.50,BASIC,Ann,MASTER\n"
    "D,CC200,6200,SGPS002,0.25,Bonus,0.25,0,MEAL,Bob,MASTER\n";

class JournalReports : public SampleFoldersSuite {
 protected:

  std::string Folder() {
    return folders->WithTables("reports", {{"GLCOST", kJournalRows},
                                           {"PAYPARA1", "YEAR,COMPANY,G_DATEFORMAT\n2006,Journal Test Co,DD/MM/YYYY\n"}});
  }

  FormatSettingsScope formats;
  ClockForTestingScope clock{EncodeDateTime(2026, 3, 7, 14, 30, 0, 0)};
  TppDumpTextMeasurer measurer;
};

const char* const kJournalStatement =
    "Select * FROM GLCOST WHERE AMOUNT <> 0 ORDER BY DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE";

// Letter landscape with 6.35 mm margins: the header's texts start at 6350; the column titles
// at 28350, the rule below them, the detail lines at 35350 and every 5 mm after.
TEST_F(JournalReports, TheJournalShowsItsRowsOnTheirSideAndTheDialogsTotals) {
  Preview shown;
  journaltest::ShowDialog(Folder(), "KESTREL", nullptr, [&](TQRJNDia& d) {
    // Totals that are not those of the rows: the summary prints the dialog's.
    d.DebitTotal = 102500;
    d.CreditTotal = 777700;
    Query(d.wwQueryGL, kJournalStatement);
    shown = PrintAndDump(d.ppReport1);
  });
  EXPECT_EQ(shown.report, "ppReport1");
  EXPECT_EQ(shown.caption, "Journal Report");
  ASSERT_EQ(shown.pages.size(), 1u);
  EXPECT_EQ(Texts(shown.pages[0]),
            (std::vector<std::string>{"6350 6350 Journal Test Co",
                                      "221050 6350 Date :",
                                      "233050 6350 07/03/2026",
                                      "6350 14350 CHECKING REPORT",
                                      "233050 14350 Page 1",
                                      "6350 21350  FOR PERIOD 200608",
                                      "6350 28350 NO",
                                      "18350 28350 COST CENTRE ",
                                      "46350 28350 ACC#",
                                      "88350 28350 DESCRIPTION",
                                      "171350 28350 D/C",
                                      "184350 28350 DR-AMOUNT",
                                      "218350 28350 CR-AMOUNT",
                                      // the credit row sorts first and shows its amount only as credit
                                      "6350 35350 1",
                                      "18350 35350 ",
                                      "46350 35350 2200",
                                      "88350 35350 Salaries payable",
                                      "171350 35350 C",
                                      "184350 35350 ",
                                      "218350 35350 4.50",
                                      "6350 40350 2",
                                      "18350 40350 CC100",
                                      "46350 40350 6100",
                                      "88350 40350 Salaries",
                                      "171350 40350 D",
                                      "184350 40350 10.00",
                                      "218350 40350 ",
                                      "6350 45350 3",
                                      "18350 45350 CC200",
                                      "46350 45350 6200",
                                      "88350 45350 Bonus",
                                      "171350 45350 D",
                                      "184350 45350 0.25",
                                      "218350 45350 ",
                                      "144350 53350 Grand Total",
                                      "184350 53350 10.25",
                                      "218350 53350 77.77"}));
  EXPECT_EQ(LineWith(shown.pages[0], "Journal Test Co"),
            "TppDrawText 6350 6350 120000 6000 text=\"Journal Test Co\" font=\"Arial 12 bold $000000\" transparent=1");
  // The rules under the titles and around the totals span the printable width.
  const std::string page = shown.pages[0];
  for (const char* rule : {"TppDrawLine 6350 33350 266700 1000", "TppDrawLine 6350 50350 266700 1000",
                           "TppDrawLine 6350 58350 266700 1000"})
    EXPECT_NE(page.find(rule), std::string::npos) << rule;
}

// Segment 1 is characters 1-2, segment 2 characters 3-5 and segment 3 characters 6-11 of the
// cost centre and account, after the first of the letter pairs that occurs is replaced.
TEST_F(JournalReports, TheSegmentJournalCutsTheObjectCodeIntoThreeColumns) {
  const struct {
    const char* costCentre;
    const char* account;
    const char* segments[3];
  } cases[] = {
      {"AS100", "45678901", {"01", "004", "567890"}},  // "AS" -> "0"
      {"PB", "123CS4567", {"21", "23C", "S4567"}},     // "PB" -> "2"; "CS" stays: only the first pair
      {"CB9", "AB55", {"CB", "925", "5"}},             // "AB" comes before "CB" in the order
      {"", "CSCS12", {"11", "12", ""}},                // every occurrence of the pair
      {"PSAS", "7", {"PS", "07", ""}},                 // "AS" before "PS"
      {"XY", "123", {"XY", "123", ""}},                // no pair: the text as it is
  };
  std::string rows = "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,GLDESC,LINE\n";
  int line = 0;
  for (const auto& c : cases) {
    const std::string number = std::to_string(++line);
    rows += std::string("D,") + c.costCentre + "," + c.account + ",E" + number + ",1.00,Row," + number + "\n";
  }
  Preview shown;
  journaltest::ShowDialog(folders->WithTables("segments", {{"GLCOST", rows}}), "KESTREL", nullptr, [&](TQRJNDia& d) {
    Query(d.wwQueryGL, "Select * FROM GLCOST WHERE AMOUNT <> 0 ORDER BY LINE");
    shown = PrintAndDump(d.ppReport3);
  });
  ASSERT_EQ(shown.pages.size(), 1u);
  const std::vector<std::string> texts = Texts(shown.pages[0]);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].costCentre) + "|" + cases[i].account);
    const std::string top = std::to_string(35350 + 5000 * static_cast<int>(i));
    const std::string lefts[3] = {"15350", "31350", "47350"};
    for (int k = 0; k < 3; ++k) {
      const std::string expected = lefts[k] + " " + top + " " + cases[i].segments[k];
      EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    }
  }
  // The item column is hidden, title and values alike.
  EXPECT_EQ(shown.pages[0].find("ALLW/DEDU"), std::string::npos);
  EXPECT_EQ(shown.pages[0].find("\"E1\""), std::string::npos);
}

TEST_F(JournalReports, TheErrorReportListsTheRowsOfTheRunUnderItsOwnCaption) {
  Preview shown;
  journaltest::ShowDialog(Folder(), "KESTREL", nullptr, [&](TQRJNDia& d) { shown = PrintAndDump(d.ppReport2); });
  EXPECT_EQ(shown.caption, "Checking Report");
  ASSERT_EQ(shown.pages.size(), 1u);
  // Letter portrait, Arial 10: today's date, "Page :" and the plain page number; the rows in
  // the order of the run's cursor (side, cost centre, account, employee).
  EXPECT_EQ(Texts(shown.pages[0]), (std::vector<std::string>{"6350 6350 Journal Test Co",
                                                             "157550 6350 Date :",
                                                             "169550 6350 07/03/2026",
                                                             "6350 14350 ERROR CHECKING REPORT",
                                                             "157550 14350 Page :",
                                                             "169550 14350 1",
                                                             "6350 21350  FOR PERIOD 200608",
                                                             "6350 28350 NO",
                                                             "20350 28350 ALLOWANCE/DEDUCTION CODE",
                                                             "6350 35350 1",
                                                             "20350 35350 SGPS001",
                                                             "52350 35350 2200",
                                                             "6350 41350 2",
                                                             "20350 41350 SGPS001",
                                                             "52350 41350 6100",
                                                             "6350 47350 3",
                                                             "20350 47350 SGPS002",
                                                             "52350 47350 6200"}));
  EXPECT_NE(LineWith(shown.pages[0], "SGPS002").find("font=\"Arial 10 $000000\""), std::string::npos);
}

TEST_F(JournalReports, TheAccountJournalIsA4PortraitWithThePageSetAndGrandTotals) {
  Preview shown;
  std::pair<Integer, Integer> paper;
  TPrinterOrientation orientation = poLandscape;
  journaltest::ShowDialog(Folder(), "KESTREL", nullptr, [&](TQRJNDia& d) {
    Query(d.wwQueryGL, "Select * FROM GLCOST WHERE AMOUNT <> 0 ORDER BY GLCODE,COST_CENTRE,EMPCODE");
    paper = {d.ppReportA4->PageDef()->mmWidth(), d.ppReportA4->PageDef()->mmHeight()};
    orientation = d.ppReportA4->PrinterSetup()->Orientation();
    shown = PrintAndDump(d.ppReportA4);
  });
  EXPECT_EQ(paper, (std::pair<Integer, Integer>{210000, 297000}));
  EXPECT_EQ(orientation, poPortrait);
  ASSERT_EQ(shown.pages.size(), 1u);
  const std::vector<std::string> texts = Texts(shown.pages[0]);
  // 210 mm less the margins: the date and the page set sit 40 mm from the right edge.
  for (const char* expected : {"163650 6350 07/03/2026", "163650 14350 Page 1 of 1", "15350 28350 ACC#",
                               "46350 28350 COST CENTER", "128350 28350 DR/CR"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  // One group per account: its rows, then the account with "Sub Total " and the sums of its
  // DEBIT and CREDIT (detail 5 mm, group footer 6 mm with its texts 1 mm down); the summary
  // with the sums over the report after its rule.
  const std::vector<std::string> body{
      "6350 35350 1",  "15350 35350 2200", "46350 35350 ",  "67350 35350 Salaries payable", "128350 35350 C",
      "139350 35350 0.00", "171350 35350 4.50",
      "15350 41350 2200", "99350 41350 Sub Total ", "139350 41350 0.00", "171350 41350 4.50",
      "6350 46350 2",  "15350 46350 6100", "46350 46350 CC100", "67350 46350 Salaries", "128350 46350 D",
      "139350 46350 10.00", "171350 46350 0.00",
      "15350 52350 6100", "99350 52350 Sub Total ", "139350 52350 10.00", "171350 52350 0.00",
      "6350 57350 3",  "15350 57350 6200", "46350 57350 CC200", "67350 57350 Bonus", "128350 57350 D",
      "139350 57350 0.25", "171350 57350 0.00",
      "15350 63350 6200", "99350 63350 Sub Total ", "139350 63350 0.25", "171350 63350 0.00",
      "99350 70350 Grand Total ", "139350 70350 10.25", "171350 70350 4.50"};
  ASSERT_GE(texts.size(), body.size());
  EXPECT_EQ(std::vector<std::string>(texts.end() - static_cast<std::ptrdiff_t>(body.size()), texts.end()), body);
  EXPECT_NE(shown.pages[0].find("TppDrawLine 6350 68350 197300 1000"), std::string::npos);
}

TEST_F(JournalReports, TheTrialCheckListNamesTheEmployeesOfReports) {
  Preview shown;
  journaltest::ShowDialog(Folder(), "KESTREL", nullptr, [&](TQRJNDia& d) {
    d.wwTableReport->Open();
    for (const char* employee : {"SGPS002", "SGPS003"}) {
      d.wwTableReport->Append();
      d.wwTableReport->FieldByName("NAME")->SetAsString(employee);
      d.wwTableReport->Post();
    }
    shown = PrintAndDump(d.ppReportCheck);
    d.wwTableReport->Close();
  });
  EXPECT_EQ(shown.caption, "Journal Report");
  ASSERT_EQ(shown.pages.size(), 1u);
  EXPECT_EQ(Texts(shown.pages[0]), (std::vector<std::string>{"6350 6350 Page 1 of 1",
                                                             "51350 6350 Trial Balance Error  - Employee Listing         ",
                                                             "156350 6350 07/03/2026 2:30:00 PM",
                                                             "6350 14350 EMPLOYEE#",
                                                             "6350 20350 SGPS002",
                                                             "6350 25350 SGPS003"}));
}

// The sums of the GL checking report's employee footer, debit and credit, with their colour:
// red when the sums differ in cents once rounded half away from zero, black otherwise.
TEST_F(JournalReports, TheGLCheckingSumsTurnRedOnlyWhenTheyDifferInCents) {
  const struct {
    const char* employee;
    const char* debit;
    const char* credit;
    bool red;
  } cases[] = {
      {"E1", "10.001", "10.004", false},  // both 10.00
      {"E2", "10.004", "10.005", true},   // 10.00 against 10.01
      {"E3", "7.50", "7.50", false},
      {"E4", "0", "0.01", true},
  };
  std::string rows = "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,GLDESC,DEBIT,CREDIT\n";
  for (const auto& c : cases) {
    rows += std::string("D,CC100,6100,") + c.employee + "," + c.debit + ",Pay," + c.debit + ",0\n";
    rows += std::string("C,,2200,") + c.employee + "," + c.credit + ",Payable,0," + c.credit + "\n";
  }
  std::vector<Preview> shown;
  journaltest::ShowDialog(folders->WithTables("glcheck", {{"GLCOST", rows}}), "KESTREL", nullptr, [&](TQRJNDia& d) {
    for (const auto& c : cases) {
      Query(d.wwQueryGL, String("select * FROM GLCOST WHERE EMPCODE = '") + c.employee + "' order by empcode");
      shown.push_back(PrintAndDump(d.ppReportGLCHECK));
    }
    d.wwQueryGL->Close();
  });
  ASSERT_EQ(shown.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].employee);
    ASSERT_EQ(shown[i].pages.size(), 1u);
    const std::string colour = cases[i].red ? "$0000FF" : "$000000";
    int sums = 0;
    for (const std::string& line : ppSplitDumpLines(shown[i].pages[0])) {
      if (line.rfind("TppDrawVariable 194350 ", 0) != 0 && line.rfind("TppDrawVariable 220350 ", 0) != 0) continue;
      ++sums;
      EXPECT_NE(line.find("font=\"Arial 8 bold " + colour + "\""), std::string::npos) << line;
    }
    EXPECT_EQ(sums, 2) << shown[i].pages[0];
  }
}

TEST_F(JournalReports, HeadCountCodesShowAsTheirDescriptionsOrAsThemselves) {
  const struct {
    const char* component;
    const char* code;
    const char* shown;
  } cases[] = {
      {"ppDBText35", "OPS", "Operations staff"},     // department: category MAP
      {"ppDBText36", "FLO", "Forklift operator"},    // occupation: category OCU
      {"ppDBText41", "CC200", "Warehouse"},          // cost centre: category CST
      {"ppDBText41", "CC999", "CC999"},              // no CST row: the code itself
      {"ppDBText36", "OPS", "OPS"},                  // a MAP code is no occupation
  };
  std::vector<String> texts;
  journaltest::ShowDialog(Folder(), "KESTREL", nullptr, [&](TQRJNDia& d) {
    d.AdsTableCode->Open();
    for (const auto& c : cases) {
      String text = c.code;
      d.ppDBText35GetText(d.FindComponent(c.component), text);
      texts.push_back(text);
    }
    d.AdsTableCode->Close();
  });
  ASSERT_EQ(texts.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(texts[i], cases[i].shown) << cases[i].code;
}

// A layout file of the installation replaces the template journal's layout and binds the
// dialog's handlers by name: the pay item as its allowance description of the pay year, the
// dialog's totals in the summary.
TEST_F(JournalReports, ALayoutFileLoadedAsTemplatePrintsWithTheDialogsHandlers) {
  char pattern[] = "/tmp/journal-reports-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string file = dir + "/journal.rtm";
  std::ofstream(file) << journaltest::kTemplateJournalLayout;
  Preview shown;
  std::pair<Integer, Integer> paper;
  std::vector<String> messages;
  bool storedScripts = false, scriptsAfterLoad = true;
  journaltest::ShowDialog(Folder(), "KESTREL", nullptr, [&](TQRJNDia& d) {
    storedScripts = GetCodeModule(d.ppReportJournal) != nullptr;
    d.ppReportJournal->Template()->SetFileName(file);
    d.ppReportJournal->Template()->LoadFromFile();
    scriptsAfterLoad = GetCodeModule(d.ppReportJournal) != nullptr;
    paper = {d.ppReportJournal->PageDef()->mmWidth(), d.ppReportJournal->PageDef()->mmHeight()};
    d.DebitTotal = 102500;
    d.CreditTotal = 45000;
    Query(d.wwQueryGL, kJournalStatement);
    shown = PrintAndDump(d.ppReportJournal);
    d.wwQueryGL->Close();
  }, &messages);
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(storedScripts);
  EXPECT_FALSE(scriptsAfterLoad) << "the file's layout carries no scripts: the stored ones went with the old layout";
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(paper, (std::pair<Integer, Integer>{297000, 210000}));  // A4 landscape
  EXPECT_EQ(shown.caption, "Journal Report");
  ASSERT_EQ(shown.pages.size(), 1u);
  // 10 mm margins; rows in the statement's order: BASIC is no allowance of 2006 and stays,
  // MEAL is and shows its description.
  EXPECT_EQ(Texts(shown.pages[0]), (std::vector<std::string>{"10000 10000 BASIC", "10000 15000 BASIC",
                                                             "10000 20000 Meal allowance", "10000 25000 10.25",
                                                             "50000 25000 4.50"}));
}

// The stored template journal, printed as it is: its code module's handlers fill both period
// labels, the month, the description and the posting key of each row's side through
// ExtractPeriod, from the dialog's run (August 2006).
TEST_F(JournalReports, TheStoredTemplateJournalFillsItsTextsThroughItsCodeModule) {
  Preview shown;
  std::vector<String> messages;
  journaltest::ShowDialog(Folder(), "KESTREL", nullptr, [&](TQRJNDia& d) {
    Query(d.wwQueryGL, kJournalStatement);
    shown = PrintAndDump(d.ppReportJournal);
    d.wwQueryGL->Close();
  }, &messages);
  EXPECT_TRUE(messages.empty()) << "every handler bound: " << messages.front();
  ASSERT_EQ(shown.pages.size(), 1u);
  // 6.35 mm margins, columns every 18.9 mm: the two period labels, the month, the posting key
  // (the rows come credit first) and the description; the rows every 5 mm below the headings.
  const std::set<std::string> handled{"6350", "44150", "63050", "157550", "270950"};
  const char* const rows[] = {"16350", "21350", "26350"};
  std::vector<std::string> texts, expected;
  for (const std::string& text : Texts(shown.pages[0])) {
    std::istringstream fields(text);
    std::string left, top;
    fields >> left >> top;
    if (handled.count(left) && std::find(std::begin(rows), std::end(rows), top) != std::end(rows))
      texts.push_back(text);
  }
  for (const std::string top : rows) {
    const std::string side = top == rows[0] ? "50" : "40";
    for (const std::string& cell : {"6350 " + top + " 31/08/2006", "44150 " + top + " 31/08/2006", "63050 " + top + " 08",
                                    "157550 " + top + " " + side, "270950 " + top + " PAYROLL FOR THE MONTH OF 200608"})
      expected.push_back(cell);
  }
  EXPECT_EQ(texts, expected);
}

// A file that is no layout, or one too large for a layout however it starts (two gigabytes,
// sparse), is refused by its first bytes and its size without being read, naming the file.
TEST_F(JournalReports, AFileThatIsNoLayoutIsRefusedAndLeavesTheButtonsEnabled) {
  struct Case {
    std::string start;
    std::uintmax_t size;
    std::string message;
  };
  const std::uintmax_t twoGigabytes = std::uintmax_t{2} << 30;
  const Case cases[] = {
      {"not a layout", 12, "Invalid Template Format: "},
      {"TPF0", twoGigabytes, "Too large for a layout: "},
      {"object ppReport1: TppReport\r\n", twoGigabytes, "Too large for a layout: "},
  };
  char pattern[] = "/tmp/journal-reports-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string file = dir + "/journal.rtm";
  // Measured from after the small first case: it starts what any first dialog of the program
  // starts, so the figure is the large files' own, in whatever order the cases run.
  double peakBefore = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    if (&c == cases + 1) peakBefore = PeakResidentKilobytes();
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << c.start;
    }
    std::filesystem::resize_file(file, c.size);
    std::vector<String> messages;
    bool enabled = false;
    String firstTitle;
    journaltest::ShowDialog(
        Folder(), "KESTREL", nullptr,
        [&](TQRJNDia& d) {
          if (&c == cases) {  // the parameter stays in the folder for the later cases
            d.wwTableBatch->Append();
            d.wwTableBatch->FieldByName("CODE")->SetAsString(d.Run.CompanyCode);
            d.wwTableBatch->FieldByName("KEY")->SetAsString("FILE");
            d.wwTableBatch->FieldByName("PARAMETER")->SetAsString(file);
            d.wwTableBatch->Post();
          }
          TestKit::Click(d.BitBtn2);
          enabled = d.BitBtn2->Enabled() && d.BitBtn3->Enabled();
          firstTitle = dynamic_cast<TppLabel*>(d.FindComponent("ppJournalCode1"))->Caption();
        },
        &messages);
    EXPECT_EQ(messages, std::vector<String>{c.message + file + "."});
    EXPECT_TRUE(enabled);
    // The stored layout stays.
    EXPECT_EQ(firstTitle, "BLDAT");
  }
  std::filesystem::remove_all(dir);
  EXPECT_LT(PeakResidentKilobytes() - peakBefore, 64 * 1024);
}

// The trial check of a company that lists every row: one group per employee, its rows and
// its sums, red where debit and credit differ; the page footer with the print time and page.
TEST_F(JournalReports, TheGLCheckingReportGroupsTheRowsByEmployee) {
  const char* const rows =
      "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,GLDESC,DEBIT,CREDIT,CHAR1,CHAR2,DEPARTMENT\n"
      "D,CC100,6100,E1,10.00,Pay,10.00,0,BASIC,Ann,OFF\n"
      "C,,2200,E1,10.00,Payable,0,10.00,BASIC,Ann,OFF\n"
      "D,CC200,6100,E2,5.00,Pay,5.00,0,MEAL,Bob,OPS\n"
      "C,,2200,E2,4.00,Payable,0,4.00,MEAL,Bob,OPS\n";
  Preview shown;
  journaltest::ShowDialog(folders->WithTables("glpages", {{"GLCOST", rows}}), "KESTREL", nullptr, [&](TQRJNDia& d) {
    Query(d.wwQueryGL, "select * FROM GLCOST order by empcode, debit_credit desc");
    shown = PrintAndDump(d.ppReportGLCHECK);
    d.wwQueryGL->Close();
  });
  ASSERT_EQ(shown.pages.size(), 1u);
  const std::string& page = shown.pages[0];
  // A4 landscape: title band 8 mm, headings 7 mm, rows of 5 mm, the employee's footer of 6 mm
  // with its sums 1 mm down; the page footer on the bottom margin (210 - 6.35 - 8 mm).
  auto row = [](int top, const char* employee, const char* name, const char* centre, const char* account,
                const char* department, const char* item, const char* debit, const char* credit,
                const char* description) {
    const std::string y = " " + std::to_string(top) + " ";
    return std::vector<std::string>{"6350" + y + employee,    "32350" + y + name,   "78350" + y + centre,
                                    "99350" + y + account,    "130350" + y + department, "153350" + y + item,
                                    "194350" + y + debit,     "220350" + y + credit, "246350" + y + description};
  };
  std::vector<std::string> expected{"6350 6350 GL Checking Report"};
  for (const char* heading : {"6350 14350 EMPCODE", "32350 14350 NAME", "78350 14350 COSTCTR", "99350 14350 GLCODE",
                              "130350 14350 DEPARTMENT", "153350 14350 PAY ITEMS", "194350 14350 DEBIT",
                              "220350 14350 CREDIT", "246350 14350 DESCR"})
    expected.push_back(heading);
  for (const auto& part : {row(21350, "E1", "Ann", "CC100", "6100", "OFF", "BASIC", "10.00", "0.00", "Pay"),
                           row(26350, "E1", "Ann", "", "2200", "OFF", "BASIC", "0.00", "10.00", "Payable"),
                           std::vector<std::string>{"194350 32350 10.00", "220350 32350 10.00"},
                           row(37350, "E2", "Bob", "CC200", "6100", "OPS", "MEAL", "5.00", "0.00", "Pay"),
                           row(42350, "E2", "Bob", "", "2200", "OPS", "MEAL", "0.00", "4.00", "Payable"),
                           std::vector<std::string>{"194350 48350 5.00", "220350 48350 4.00"},
                           // the sample company's dates are month first
                           std::vector<std::string>{"6350 197650 03/07/2026 2:30:00 PM", "250650 197650 Page 1 of 1"}})
    expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(Texts(page), expected);
  for (const std::string& line : ppSplitDumpLines(page)) {
    if (line.rfind("TppDrawVariable", 0) != 0) continue;
    const bool balanced = line.find(" 32350 ") != std::string::npos;
    EXPECT_NE(line.find(balanced ? "bold $000000" : "bold $0000FF"), std::string::npos) << line;
  }
}

}  // namespace

// The find panel of the journal's preview: with the report's text search on, a GL code typed
// into the find box takes the viewer to the page the journal prints it on and highlights it.
TEST_F(JournalReports, TheJournalPreviewFindsAGLCodeOnItsPage) {
  std::string rows = "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,GLDESC,DEBIT,CREDIT,CHAR1,CHAR2,USERID\n";
  for (int i = 0; i < 60; ++i)
    rows += "D,CC100," + std::to_string(6100 + i) + ",SGPS001,1.00,Salaries,1.00,0,BASIC,Ann,MASTER\n";
  rows += "D,CC900,7788,SGPS002,2.00,Bonus,2.00,0,BASIC,Bob,MASTER\n";
  const std::string folder = folders->WithTables(
      "search", {{"GLCOST", rows}, {"PAYPARA1", "YEAR,COMPANY,G_DATEFORMAT\n2006,Journal Test Co,DD/MM/YYYY\n"}});
  Integer foundOn = 0;
  std::string foundPage;
  String result;
  bool panelShown = false;
  journaltest::ShowDialog(folder, "KESTREL", nullptr, [&](TQRJNDia& d) {
    d.ppReport1->TextSearchSettings()->SetEnabled(true);
    d.ppReport1->TextSearchSettings()->SetVisible(true);
    Query(d.wwQueryGL, kJournalStatement);
    TModalResponderScope responder([&](TModalRequest& r) {
      auto* preview = dynamic_cast<TppPrintPreview*>(r.Subject);
      if (r.Kind != mkForm || !preview) return;
      auto* controls = dynamic_cast<TppPreview*>(preview->Preview());
      auto* search = controls ? dynamic_cast<TppTextSearchPreview*>(controls->SearchPreview()) : nullptr;
      if (search) {
        panelShown = controls->SearchPanel()->Visible() && search->SearchEdit()->Visible();
        TestKit::Focus(search->SearchEdit());
        TestKit::TypeText("7788");
        TestKit::PressKey(VK_RETURN);
        TestKit::ProcessMessages();
        foundOn = preview->Viewer()->GetAbsolutePageNo();
        foundPage = ppDumpPage(preview->Viewer()->GetCurrentPage());
        result = preview->StatusBar()->Panel(1)->Text();
      }
      preview->SetModalResult(mrOk);
    });
    d.ppReport1->Print();
  });
  EXPECT_TRUE(panelShown);
  EXPECT_EQ(foundOn, 2);
  EXPECT_NE(LineWith(foundPage, "7788"), "");
  EXPECT_EQ(result.substr(0, 12), "Found 1 of 1");
}
