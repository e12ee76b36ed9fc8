// Clerks at once on one company of a database server, each a clerk program of its own with its
// own connection: each loads its own employees' pay-history lines and previews its own user's
// journal (BRAXEL's GLCOST is shared by users), pressing again when told that another clerk
// holds what it needs, as a clerk would. Nothing is lost: every loaded row is there, and each
// user's GLCOST rows are, row for row, those of the same work done alone. A second clerk's run
// of a user's journal while another's holds it is refused with the folder's message.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "app/tests/SampleFolders.h"
#include "app/tests/ServerClerkRuns.h"
#include "platform/runtime/FormatSettings.h"

namespace {

namespace sc = serverclerks;

// The clerk program's side (ServerClerkRuns.h).
TEST(ServerClerk, DoesWhatItIsTold) {
  if (!sc::ServeAsClerk()) GTEST_SKIP() << "started by the server clerks' tests only";
}

// What a clerk's work left when it was done alone.
struct AloneRun {
  std::string journal, loaded;
  sc::PreviewOutcome preview;
};

class ServerClerks : public SampleFoldersSuite {
 protected:
  static void SetUpTestSuite() {
    SampleFoldersSuite::SetUpTestSuite();
    FormatSettingsScope formats;
    files = new std::string(folders->Empty());
    // Done alone by one clerk of each share; another clerk's work differs only in its names.
    alone = new std::vector<AloneRun>(sc::kShares + 1);
    const std::string& company = sc::SharedCompany().address;
    for (int clerk = 1; clerk <= sc::kShares; ++clerk) {
      AloneRun& a = (*alone)[clerk];
      const sc::LoadOutcome loaded = sc::Load(company, sc::WriteFile(*files, clerk));
      EXPECT_EQ(loaded.messages, std::vector<String>{"Records : 8"}) << sc::User(clerk);
      a.preview = sc::Preview(company, sc::User(clerk));
      EXPECT_EQ(a.preview.messages, std::vector<String>{}) << sc::User(clerk);
      a.journal = sc::JournalRows(clerk);
      a.loaded = sc::LoadedRows(clerk);
    }
  }
  static void TearDownTestSuite() {
    delete alone;
    delete files;
    SampleFoldersSuite::TearDownTestSuite();
  }

  // Clerk `clerk`'s work done alone.
  static AloneRun Alone(int clerk) {
    const int share = sc::Share(clerk);
    AloneRun a = (*alone)[share];
    a.journal = sc::AsClerks(a.journal, share, clerk);
    a.loaded = sc::AsClerks(a.loaded, share, clerk);
    return a;
  }

  static inline std::string* files = nullptr;
  static inline std::vector<AloneRun>* alone = nullptr;
  FormatSettingsScope formats;
};

// The loads' rows worked out from the clerk's file: each employee's two months, with basic pay
// 3,000.00 each, and one MEAL item of 80.00 in January.
TEST_F(ServerClerks, ALoadAloneGivesTheFilesRows) {
  for (int clerk : {1, sc::kShares}) {
    const std::vector<std::string> e = sc::Employees(clerk);
    const std::string where = " WHERE rtrim(empcode) IN ('" + e[0] + "', '" + e[1] + "')";
    EXPECT_EQ(sc::Answer("SELECT count(*) || ' ' || round(sum(basic)::numeric, 2) FROM company.p_htrx" + where), "4 12000.00");
    EXPECT_EQ(sc::Answer("SELECT count(*) || ' ' || round(sum(amount)::numeric, 2) FROM company.p_dtrxaw" + where), "2 160.00");
    EXPECT_EQ(sc::Answer("SELECT count(*) FROM company.ytdempl" + where), "4");
  }
  // Each user's journal is its own employees' week: seven users, seven journals.
  for (int clerk = 1; clerk <= sc::kShares; ++clerk) {
    const sc::PreviewOutcome& p = (*alone)[clerk].preview;
    EXPECT_GT(p.pages, 0) << sc::User(clerk);
    EXPECT_GT(p.rows, 0) << sc::User(clerk);
    EXPECT_EQ(p.debit, p.credit) << sc::User(clerk);
    for (int other = 1; other < clerk; ++other) EXPECT_NE(p.debit, (*alone)[other].preview.debit) << sc::User(clerk);
  }
}

class ServerClerksAtOnce : public ServerClerks, public ::testing::WithParamInterface<int> {};

TEST_P(ServerClerksAtOnce, LoseNoUpdateAndEachUsersJournalIsTheOneOfARunAlone) {
  const int clerks = GetParam();
  const long long journalBefore = sc::LastRecord("glcost");
  const std::string& company = sc::SharedCompany().address;
  std::vector<std::unique_ptr<sc::ClerkProgram>> programs;
  for (int clerk = 1; clerk <= clerks; ++clerk)
    programs.push_back(std::make_unique<sc::ClerkProgram>(company, sc::User(clerk), sc::WriteFile(*files, clerk)));
  for (auto& program : programs) program->Say("load");
  for (auto& program : programs) program->Say("preview");
  for (int clerk = 1; clerk <= clerks; ++clerk) {
    sc::ClerkProgram& program = *programs[clerk - 1];
    EXPECT_EQ(program.Next(), "loaded Records : 8") << sc::User(clerk);
    const AloneRun a = Alone(clerk);
    std::ostringstream expected;
    expected << "previewed " << a.preview.pages << ' ' << a.preview.rows << ' ' << a.preview.debit << ' '
             << a.preview.credit << ' ';
    EXPECT_EQ(program.Next(), expected.str()) << sc::User(clerk);
    const int status = program.Quit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << sc::User(clerk) << " status " << status;
  }
  for (int clerk = 1; clerk <= clerks; ++clerk) {
    SCOPED_TRACE(sc::User(clerk));
    EXPECT_EQ(sc::LoadedRows(clerk), Alone(clerk).loaded);
    EXPECT_EQ(sc::JournalRows(clerk), Alone(clerk).journal);
    // Written by this run, not left from the run alone.
    EXPECT_GT(std::stoll(sc::Answer("SELECT min(ace_recno) FROM company.glcost WHERE rtrim(userid) = '" + sc::User(clerk) + "'")),
              journalBefore);
  }
}

// Eight and sixteen clerks wait in turn on GLCOST's table lock and the load's exclusive tables:
// minutes under the sanitizers, too long for an entry until a run holds only its user's rows.
INSTANTIATE_TEST_SUITE_P(Clerks, ServerClerksAtOnce, ::testing::Values(2, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// While one clerk's preview holds CLERK01's journal, a second clerk's run of it is refused with
// the folder's message and changes nothing; once the first clerk's program is killed, the second
// runs it at once.
TEST_F(ServerClerks, ASecondRunOfAUsersJournalIsRefusedByName) {
  const std::string& company = sc::SharedCompany().address;
  sc::ClerkProgram first(company, sc::User(1), sc::WriteFile(*files, 1));
  first.Say("hold");
  ASSERT_EQ(first.Next(), "holding");
  const std::string journal = sc::JournalRows(1);
  const sc::PreviewOutcome refused = sc::Preview(company, sc::User(1));
  EXPECT_TRUE(refused.dialogShown);
  EXPECT_EQ(refused.messages, std::vector<String>{"The journal table GLCOST is in use by another user. Try again when "
                                                  "that user's journal is done."});
  EXPECT_EQ(refused.pages, -1);
  EXPECT_EQ(sc::JournalRows(1), journal);
  first.Kill();
  const sc::PreviewOutcome after = sc::Preview(company, sc::User(1));
  EXPECT_EQ(after.messages, std::vector<String>{});
  EXPECT_EQ(after.pages, (*alone)[1].preview.pages);
  EXPECT_EQ(after.debit, (*alone)[1].preview.debit);
  EXPECT_EQ(sc::JournalRows(1), (*alone)[1].journal);
}

}  // namespace
