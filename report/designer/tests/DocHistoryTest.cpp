// The recent-report history against a real ini file in a configuration folder of the test's own:
// what it reads, how adding reorders and trims it, the numbered items under the file menu, and
// the exact lines it writes back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "report/designer/window/DocHistory.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

struct Clicks : TObject {
  std::vector<TObject*> Senders;
  void Clicked(TObject* Sender) { Senders.push_back(Sender); }
};

class DocHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-dochistory");
    std::filesystem::create_directories(IniPath().parent_path());
    MakeDesigner();
  }
  // The designer window's stand-in: a form with a file menu of two items.
  void MakeDesigner() {
    history_.reset();
    designer_ = std::make_unique<TForm>(nullptr);
    menu_ = new TMainMenu(designer_.get());
    file_ = new TMenuItem(designer_.get());
    file_->SetCaption("&File");
    menu_->Items()->Add(file_);
    for (const char* caption : {"&New", "&Open..."}) {
      auto* item = new TMenuItem(designer_.get());
      item->SetCaption(caption);
      file_->Add(item);
    }
  }
  void TearDown() override {
    history_.reset();
    designer_.reset();
    storage_.reset();
  }

  std::filesystem::path IniPath() const { return storage_->Root() / "kovar" / "DIrazade.ini"; }
  void WriteIni(const std::string& text) const { std::ofstream(IniPath(), std::ios::binary) << text; }
  // The file's lines, each ended by "\n" (the ini file writes CR LF).
  std::string ReadIni() const {
    std::ifstream in(IniPath(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    std::erase(text, '\r');
    return text;
  }
  void Open() { history_ = std::make_unique<TppDocHistory>(designer_.get(), file_); }
  // Closing the designer writes the list.
  void Close() { history_.reset(); }

  std::vector<String> FileMenu() const {
    std::vector<String> captions;
    for (int i = 0; i < file_->Count(); ++i) captions.push_back(file_->Items(i)->Caption());
    return captions;
  }
  static std::vector<String> Items(TStrings* data) {
    std::vector<String> items;
    for (int i = 0; data && i < data->Count(); ++i) items.push_back(data->Strings(i));
    return items;
  }
  void Add(const String& name, std::vector<String> items) {
    TStringList data;
    data.Add(name);
    for (const String& item : items) data.Add(item);
    history_->AddDocument(name, &data);
  }

  std::unique_ptr<TPrivateSettingsStorage> storage_;
  std::unique_ptr<TForm> designer_;
  TMainMenu* menu_ = nullptr;
  TMenuItem* file_ = nullptr;
  std::unique_ptr<TppDocHistory> history_;
};

TEST_F(DocHistoryTest, AnEmptySectionGivesNothingAndWritesOnlyTheMaximum) {
  Open();
  EXPECT_EQ(history_->GetCount(), 0);
  EXPECT_EQ(history_->Separator(), nullptr);
  EXPECT_EQ(history_->MaxEntries(), 5);
  EXPECT_EQ(FileMenu(), (std::vector<String>{"&New", "&Open..."}));
  Close();
  EXPECT_EQ(ReadIni(), "[Last Reports Accessed]\nMax=5\n");
}

TEST_F(DocHistoryTest, StoredEntriesReadNewestFirstUnderASeparator) {
  // R2 is empty and skipped; R3 still counts, as keys up to Max are read.
  WriteIni("[Last Reports Accessed]\nMax=5\nR0=Journal,1,0\nR1=Payslip,0,120\nR2=\nR3=Ledger,1,0\n");
  Open();
  EXPECT_EQ(FileMenu(), (std::vector<String>{"&New", "&Open...", "-", "&1 Journal", "&2 Payslip", "&3 Ledger"}));
  EXPECT_EQ(Items(history_->GetMenuItemData(history_->GetMenuItem(1))), (std::vector<String>{"Payslip", "0", "120"}));
  EXPECT_EQ(history_->GetMenuItemData(file_->Items(0)), nullptr) << "not an item of the history";
  Close();
  EXPECT_EQ(ReadIni(), "[Last Reports Accessed]\nMax=5\nR0=Journal,1,0\nR1=Payslip,0,120\nR2=Ledger,1,0\n");
}

TEST_F(DocHistoryTest, AddingReordersTrimsAndRenumbers) {
  WriteIni("[Last Reports Accessed]\nMax=5\nR0=A,1,0\nR1=B,1,0\nR2=C,1,0\nR3=D,1,0\nR4=E,1,0\n");
  Open();
  // The first again: nothing changes, not even its data.
  Add("A", {"0", "99"});
  EXPECT_EQ(Items(history_->GetMenuItemData(history_->GetMenuItem(0))), (std::vector<String>{"A", "1", "0"}));
  // The third again: one entry, on top, with the new data.
  Add("C", {"0", "42"});
  // A sixth: the oldest (E) goes.
  Add("F", {"1", "0"});
  EXPECT_EQ(FileMenu(), (std::vector<String>{"&New", "&Open...", "-", "&1 F", "&2 C", "&3 A", "&4 B", "&5 D"}));
  Close();
  EXPECT_EQ(ReadIni(), "[Last Reports Accessed]\nMax=5\nR0=F,1,0\nR1=C,0,42\nR2=A,1,0\nR3=B,1,0\nR4=D,1,0\n");
}

TEST_F(DocHistoryTest, CommasSplitStoredValuesButNamesWrittenHereReadBackWhole) {
  // A value written without quotes splits at every comma: an empty item between two commas
  // stays, a trailing comma adds none, and the name is the part before the first comma.
  WriteIni("[Last Reports Accessed]\nMax=5\nR0=Q1,Q2.rtm,,7,\n");
  Open();
  EXPECT_EQ(history_->GetName(0), "Q1");
  EXPECT_EQ(Items(history_->GetMenuItemData(history_->GetMenuItem(0))), (std::vector<String>{"Q1", "Q2.rtm", "", "7"}));

  Add("Payroll, June", {"1", "0"});
  Add("\"Quoted\" layout", {"0", "5"});
  Close();
  EXPECT_EQ(ReadIni(),
            "[Last Reports Accessed]\nMax=5\nR0=\"\"\"Quoted\"\" layout\",0,5\nR1=\"Payroll, June\",1,0\n"
            "R2=Q1,Q2.rtm,,7\n");
  Open();
  EXPECT_EQ(history_->GetName(0), "\"Quoted\" layout");
  EXPECT_EQ(Items(history_->GetMenuItemData(history_->GetMenuItem(1))), (std::vector<String>{"Payroll, June", "1", "0"}));
}

TEST_F(DocHistoryTest, ChoosingAnEntryInTheMenuHandsItsDataToTheDesigner) {
  WriteIni("[Last Reports Accessed]\nMax=5\nR0=Journal,1,0\n");
  Open();
  Clicks clicks;
  history_->SetOnMenuItemClick(TNotifyEvent(&clicks, &Clicks::Clicked));
  Add("Ledger", {"0", "3"});
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(menu_->DispatchCommand(history_->GetMenuItem(i)->Command()));
  ASSERT_EQ(clicks.Senders.size(), 2u);
  EXPECT_EQ(Items(history_->GetMenuItemData(static_cast<TMenuItem*>(clicks.Senders[0]))),
            (std::vector<String>{"Ledger", "0", "3"}));
  EXPECT_EQ(Items(history_->GetMenuItemData(static_cast<TMenuItem*>(clicks.Senders[1]))),
            (std::vector<String>{"Journal", "1", "0"}));
}

TEST_F(DocHistoryTest, MaximumsBelowOneKeepNothingAndStayUsable) {
  struct Case {
    const char* Max;
    std::vector<String> Menu;
  };
  // With nothing kept the separator stays; the next entry would go right after it.
  const std::vector<Case> cases{{"0", {"&New", "&Open...", "-"}}, {"-1", {"&New", "&Open...", "-"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Max);
    WriteIni(std::string("[Last Reports Accessed]\nMax=") + c.Max + "\n");
    MakeDesigner();
    Open();
    Add("A", {"1", "0"});
    Add("B", {"1", "0"});
    EXPECT_EQ(history_->GetCount(), 0);
    EXPECT_EQ(FileMenu(), c.Menu);
    Close();
    EXPECT_EQ(ReadIni(), std::string("[Last Reports Accessed]\nMax=") + c.Max + "\n");
  }
}

// Keys up to "R" + Max are read, so a list may come in one longer than its maximum; the next
// report added brings it back to the maximum.
TEST_F(DocHistoryTest, AListReadLongerThanItsMaximumShrinksOnTheNextAdd) {
  WriteIni("[Last Reports Accessed]\nMax=2\nR0=A,1,0\nR1=B,1,0\nR2=C,1,0\n");
  Open();
  EXPECT_EQ(history_->GetCount(), 3);
  Add("D", {"1", "0"});
  EXPECT_EQ(FileMenu(), (std::vector<String>{"&New", "&Open...", "-", "&1 D", "&2 A"}));
}

TEST_F(DocHistoryTest, ADesignerThatFreedItsMenuFirstStillGetsItsListSaved) {
  WriteIni("[Last Reports Accessed]\nMax=3\nR0=Journal,1,0\n");
  Open();
  Add("Ledger", {"0", "3"});
  designer_.reset();  // frees the file menu and every history item with it
  Add("Payslip", {"1", "0"});
  EXPECT_EQ(history_->GetMenuItem(0), nullptr) << "no menu to show it in";
  Close();
  EXPECT_EQ(ReadIni(), "[Last Reports Accessed]\nMax=3\nR0=Payslip,1,0\nR1=Ledger,0,3\nR2=Journal,1,0\n");
}

// A damaged "Max" is read as 99: the list comes in at once, at most 99 entries of it, and
// "Max=99" goes back. (Writing 99 entries back is slow only because the ini file is written
// through at every key, so the second case keeps three.)
TEST_F(DocHistoryTest, ADamagedMaximumIsReadAsNinetyNine) {
  struct Case {
    const char* Max;
    int Stored;
    int Read;
  };
  for (const Case& c : {Case{"2000000000", 120, 99}, Case{"2147483647", 3, 3}}) {
    SCOPED_TRACE(c.Max);
    std::string stored;
    for (int i = 0; i < c.Stored; ++i) stored += "R" + std::to_string(i) + "=L" + std::to_string(i) + ",1,0\n";
    WriteIni(std::string("[Last Reports Accessed]\nMax=") + c.Max + "\n" + stored);
    MakeDesigner();
    const auto start = std::chrono::steady_clock::now();
    Open();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(history_->MaxEntries(), 99);
    EXPECT_EQ(history_->GetCount(), c.Read);
    EXPECT_EQ(history_->GetName(0), "L0");
    EXPECT_EQ(history_->GetName(c.Read - 1), "L" + std::to_string(c.Read - 1));
    Close();
    const std::string written = ReadIni();
    EXPECT_EQ(written.substr(0, 31), "[Last Reports Accessed]\nMax=99\n");
    const std::string last = "R" + std::to_string(c.Read - 1) + "=L" + std::to_string(c.Read - 1) + ",1,0\n";
    EXPECT_NE(written.find("\n" + last), std::string::npos);
    EXPECT_EQ(written.find("R" + std::to_string(c.Read) + "="), std::string::npos);
  }
}

// Layout files whose names differ only in case are two files here: each entry keeps its own
// data through trimming and reordering, and the menu entry opens the layout it names. A name
// the file system takes for one of them (a case-blind volume, played here by a link) is that
// layout's entry.
TEST_F(DocHistoryTest, NamesDifferingOnlyInCaseAreTheLayoutsTheFileSystemMakesOfThem) {
  const std::filesystem::path folder = storage_->Root() / "layouts";
  std::filesystem::create_directories(folder);
  const String upper = (folder / "Pay.rtm").string(), lower = (folder / "pay.rtm").string();
  const String other = (folder / "Other.rtm").string(), linked = (folder / "PAY.rtm").string();
  std::ofstream(upper) << "upper";
  std::ofstream(lower) << "lower";
  if (std::filesystem::equivalent(upper, lower)) GTEST_SKIP() << "a case-blind file system";
  std::filesystem::create_symlink(lower, linked);
  // Read one longer than its maximum, as a damaged list may be.
  WriteIni("[Last Reports Accessed]\nMax=2\nR0=" + upper + ",1,1\nR1=" + lower + ",1,2\nR2=" + other + ",1,3\n");
  Open();
  ASSERT_EQ(history_->GetCount(), 3);
  const auto dataOf = [&](int i) { return Items(history_->GetMenuItemData(history_->GetMenuItem(i))); };
  EXPECT_EQ(dataOf(0), (std::vector<String>{upper, "1", "1"}));
  EXPECT_EQ(dataOf(1), (std::vector<String>{lower, "1", "2"}));

  struct TStep {
    const char* what;
    String added;
    std::vector<std::vector<String>> entries;  // each entry's data, newest first
  };
  const TStep steps[] = {
      {"a new layout trims the list to two", other + "2", {{other + "2", "1", "9"}, {upper, "1", "1"}}},
      {"the other case is another layout", lower, {{lower, "1", "9"}, {other + "2", "1", "9"}}},
      {"the first case again", upper, {{upper, "1", "9"}, {lower, "1", "9"}}},
      {"a name the file system takes for the lower one", linked, {{linked, "1", "9"}, {upper, "1", "9"}}},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.what);
    Add(step.added, {"1", "9"});
    ASSERT_EQ(history_->GetCount(), static_cast<int>(step.entries.size()));
    for (int i = 0; i < history_->GetCount(); ++i) EXPECT_EQ(dataOf(i), step.entries[static_cast<std::size_t>(i)]);
  }
  Close();
  EXPECT_EQ(ReadIni(), "[Last Reports Accessed]\nMax=2\nR0=" + linked + ",1,9\nR1=" + upper + ",1,9\n");
}

// A list that names a layout twice keeps its most recent entry only.
TEST_F(DocHistoryTest, ALayoutStoredTwiceIsListedOnce) {
  WriteIni("[Last Reports Accessed]\nMax=5\nR0=Journal,1,0\nR1=Ledger,0,3\nR2=Journal,0,8\n");
  Open();
  EXPECT_EQ(FileMenu(), (std::vector<String>{"&New", "&Open...", "-", "&1 Journal", "&2 Ledger"}));
  EXPECT_EQ(Items(history_->GetMenuItemData(history_->GetMenuItem(0))), (std::vector<String>{"Journal", "1", "0"}));
}

// Database layouts are found by name in any case, so names alike in another case are one
// entry, read from the list or added; a file of such a name is another layout.
TEST_F(DocHistoryTest, DatabaseLayoutsNamedAlikeInAnotherCaseAreOneEntry) {
  WriteIni("[Last Reports Accessed]\nMax=5\nR0=Payroll,0,0\nR1=PAYROLL,0,0\nR2=payroll,1,0\n");
  Open();
  EXPECT_EQ(FileMenu(), (std::vector<String>{"&New", "&Open...", "-", "&1 Payroll", "&2 payroll"}));
  Add("Ledger", {"0", "0"});
  Add("payROLL", {"0", "0"});
  Add("LEDGER", {"0", "0"});
  EXPECT_EQ(FileMenu(), (std::vector<String>{"&New", "&Open...", "-", "&1 LEDGER", "&2 payROLL", "&3 payroll"}));
  Close();
  EXPECT_EQ(ReadIni(), "[Last Reports Accessed]\nMax=5\nR0=LEDGER,0,0\nR1=payROLL,0,0\nR2=payroll,1,0\n");
}

}  // namespace
