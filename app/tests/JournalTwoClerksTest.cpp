// Two clerks press Preview on one company folder at the same moment, each in a program of its
// own: each sees the period's journal or is told that the journal table is in use, never a
// journal mixed from both runs; a run killed while it holds the table does not block the next.
//
// The clerks are this test program started again, running only JournalClerk.ServesTheRounds,
// which opens the dialog once and presses Preview whenever the parent says so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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

extern char** environ;

namespace {

constexpr const char* kFolderVariable = "KOVAR_CLERK_FOLDER";
constexpr int kCommandFd = 3;
constexpr int kReportFd = 4;

// The sample's journal of the general rules: 29 rows, 14795.43 on each side.
constexpr int kSampleJournalRows = 29;
constexpr Int64 kSampleJournalSide = 147954300;

void WriteLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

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
class Clerk {
 public:
  explicit Clerk(const std::string& folder) {
    int commands[2], reports[2];
    EXPECT_EQ(pipe2(commands, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(reports, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, commands[0], kCommandFd);
    posix_spawn_file_actions_adddup2(&actions, reports[1], kReportFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> variables{std::string(kFolderVariable) + "=" + folder};
    for (char** v = environ; *v; ++v) variables.emplace_back(*v);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe", filter = "--gtest_filter=JournalClerk.ServesTheRounds";
    char* argv[] = {program.data(), filter.data(), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(commands[0]);
    close(reports[1]);
    commands_ = commands[1];
    reports_ = reports[0];
  }
  ~Clerk() {
    close(commands_);
    close(reports_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Clerk(const Clerk&) = delete;
  Clerk& operator=(const Clerk&) = delete;

  void Say(const std::string& command) { WriteLine(commands_, command); }
  std::string Next() { return ReadLine(reports_); }
  Outcome NextOutcome() { return Outcome::Parse(Next()); }
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  // Tells the clerk to end and answers its exit status.
  int Quit() {
    Say("quit");
    int status = -1;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return status;
  }

 private:
  pid_t pid_ = 0;
  int commands_ = -1;
  int reports_ = -1;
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
