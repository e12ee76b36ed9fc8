// Two clerks press Preview on one company folder at the same moment, each in a program of its
// own: each sees the period's journal or is told that the journal table is in use, never a
// journal mixed from both runs; a run killed while it holds the table does not block the next.
//
// The clerks are this test program started again, running only JournalClerk.ServesTheRounds,
// which opens the dialog once and presses Preview whenever the parent says so.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "adsdb/AdsQuery.h"
#include "app/journal/QRJNDia.h"
#include "app/start/StartupSetUp.h"
#include "app/tests/PipeLines.h"
#include "app/tests/SampleFolders.h"
#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/TestKit.h"
#include "report/engine/Report.h"

namespace {

constexpr const char* kFolderVariable = "KOVAR_CLERK_FOLDER";

// The sample's journal of the general rules: 29 rows, 14795.43 on each side.
constexpr int kSampleJournalRows = 29;
constexpr Int64 kSampleJournalSide = 147954300;

// What one press of Preview showed.
struct Outcome {
  int rows = -1;  // rows of the journal previewed; -1 when none was
  Int64 debit = -1, credit = -1;
  bool enabled = false;
  std::string message;

  std::string Line() const {
    std::ostringstream out;
    out << "outcome " << rows << ' ' << debit << ' ' << credit << ' ' << enabled << ' ' << message;
    return out.str();
  }
  static Outcome Parse(const std::string& line) {
    Outcome o;
    std::istringstream in(line);
    std::string word;
    in >> word >> o.rows >> o.debit >> o.credit >> o.enabled;
    std::getline(in >> std::ws, o.message);
    return o;
  }
  bool RightJournal() const {
    return rows == kSampleJournalRows && debit == kSampleJournalSide && credit == kSampleJournalSide && message.empty() && enabled;
  }
  bool ToldInUse() const {
    return rows == -1 && message.find("in use by another user") != std::string::npos && enabled;
  }
};

// The clerk's side: "go" presses Preview and reports the outcome; "hold" presses it and stays in
// the preview, holding the journal table, until the parent kills the program; "quit" ends.
TEST(JournalClerk, ServesTheRounds) {
  const char* folder = std::getenv(kFolderVariable);
  if (!folder) GTEST_SKIP() << "started by JournalTwoClerks only";
  Outcome outcome;
  bool hold = false;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) {
      outcome.message = r.Text;
      return;
    }
    auto* form = dynamic_cast<TCustomForm*>(r.Subject);
    if (r.Kind != mkForm || !form) return;
    if (form == QRJNDia) {
      for (;;) {
        WriteLine(kReportFd, "ready");
        const std::string command = ReadLine(kCommandFd);
        if (command != "go" && command != "hold") break;
        hold = command == "hold";
        outcome = Outcome();
        QRJNDia->DebitTotal = QRJNDia->CreditTotal = -1;
        TestKit::Click(QRJNDia->BitBtn2);
        outcome.debit = QRJNDia->DebitTotal;
        outcome.credit = QRJNDia->CreditTotal;
        outcome.enabled = QRJNDia->BitBtn2->Enabled() && QRJNDia->BitBtn3->Enabled();
        WriteLine(kReportFd, outcome.Line());
      }
    } else if (dynamic_cast<TppReport*>(form->Owner())) {
      outcome.rows = 0;
      for (QRJNDia->wwQueryGL->First(); !QRJNDia->wwQueryGL->Eof(); QRJNDia->wwQueryGL->Next()) ++outcome.rows;
      if (hold) {
        WriteLine(kReportFd, "holding");
        ReadLine(kCommandFd);  // the parent kills the program meanwhile
      }
    }
    form->SetModalResult(mrOk);
  });
  TPayrollSession formSession;
  RunWithSetUp(formSession, folder, TStartupSetUp{200608, 2006, 8, "KESTREL"}, [&] { ShowQRJNDia(formSession); });
  TestKit::ProcessMessages();
}

// The parent's side of one clerk program.
class Clerk : public TalkingChild {
 public:
  explicit Clerk(const std::string& folder)
      : TalkingChild("JournalClerk.ServesTheRounds", {std::string(kFolderVariable) + "=" + folder}) {
    EXPECT_TRUE(Started());
  }
  Outcome NextOutcome() { return Outcome::Parse(Next()); }
};

class JournalTwoClerks : public SampleFoldersSuite {};

TEST_F(JournalTwoClerks, EachSeesTheRightJournalOrIsToldTheTableIsInUse) {
  const std::string folder = folders->Sample();
  Clerk first(folder), second(folder);
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(first.Next(), "ready");
    ASSERT_EQ(second.Next(), "ready");
    first.Say("go");
    second.Say("go");
    int refused = 0;
    for (Clerk* clerk : {&first, &second}) {
      const std::string line = clerk->Next();
      const Outcome outcome = Outcome::Parse(line);
      EXPECT_TRUE(outcome.RightJournal() || outcome.ToldInUse()) << "round " << round << ": " << line;
      refused += outcome.ToldInUse();
    }
    // Of two runs at once, one at least gets through.
    EXPECT_LT(refused, 2) << "round " << round;
  }

  // A run killed in its preview leaves the table held no longer.
  ASSERT_EQ(first.Next(), "ready");
  ASSERT_EQ(second.Next(), "ready");
  first.Say("hold");
  ASSERT_EQ(first.Next(), "holding");
  second.Say("go");
  const std::string whileHeld = second.Next();
  EXPECT_TRUE(Outcome::Parse(whileHeld).ToldInUse()) << whileHeld;
  first.Kill();
  ASSERT_EQ(second.Next(), "ready");
  second.Say("go");
  const std::string afterKill = second.Next();
  EXPECT_TRUE(Outcome::Parse(afterKill).RightJournal()) << afterKill;
  ASSERT_EQ(second.Next(), "ready");
  const int status = second.Quit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The folder's lock file deleted while one clerk holds the journal table: a clerk who starts
// afterwards (and makes the lock file anew) is still told the table is in use.
TEST_F(JournalTwoClerks, ADeletedLockFileLetsNoSecondClerkIn) {
  const std::string folder = folders->Sample();
  Clerk first(folder);
  ASSERT_EQ(first.Next(), "ready");
  first.Say("hold");
  ASSERT_EQ(first.Next(), "holding");
  ASSERT_TRUE(std::filesystem::remove(folder + "/.ads.lock"));
  Clerk later(folder);
  ASSERT_EQ(later.Next(), "ready");
  later.Say("go");
  const std::string whileHeld = later.Next();
  EXPECT_TRUE(Outcome::Parse(whileHeld).ToldInUse()) << whileHeld;
  first.Kill();
  ASSERT_EQ(later.Next(), "ready");
  later.Say("go");
  const std::string afterKill = later.Next();
  EXPECT_TRUE(Outcome::Parse(afterKill).RightJournal()) << afterKill;
  ASSERT_EQ(later.Next(), "ready");
  const int status = later.Quit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
