// The query-by-example dataset: the statement text its variables make, the engine's refusal
// and password retries on open, and answer tables made from a query's cursor in real folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "controls/foundation/AnswerTables.h"
#include "controls/foundation/QbeDataSet.h"
#include "platform/dbtables/Session.h"
#include "platform/dbtables/Statements.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/engine/AliasFile.h"
#include "platform/gui/Application.h"
#include "platform/runtime/StringList.h"

namespace {

TEST(QbeText, VariablesAreSubstitutedAndUnknownOnesBlanked) {
  struct Case {
    const char* name;
    String lines;
    std::vector<std::pair<String, String>> variables;
    String expected;
  };
  // With the blank before it the rest of the line is 301 characters, so the cut shows: of "~x "
  // and this tail, one blank and 254 letters stay after the word.
  const String longTail = String(300, 't');
  // A name that is not set becomes a single blank, so "| ~city |" turns into "|   |". "~cityname"
  // must give "B"; replacing "city" first would leave "Aname". A value is put in once: "~city!"
  // brings its own name back, and that is then blanked instead of being replaced without end.
  const std::vector<Case> cases = {
      {"no variable", "CUST | City |\r\n     | ~city |", {}, "CUST | City |\r\n     |   |"},
      {"unknown word with digits and #", "x ~Ab_1#9 y", {}, "x   y"},
      {"set variable, any case", "| ~CITY | ~City |", {{"city", "Paris"}}, "| Paris | Paris |"},
      {"last variable first", "~cityname", {{"city", "A"}, {"cityname", "B"}}, "B"},
      {"a value holding its own name ends", "~city", {{"city", "~city!"}}, " !"},
      {"255 kept after the word", "~x " + longTail, {}, " " + (" " + longTail).substr(0, 255)},
      {"255 kept after a value", "~x " + longTail, {{"x", "v"}}, "v" + (" " + longTail).substr(0, 255)},
      {"lines without tilde untouched", "a\r\nb", {{"b", "no"}}, "a\r\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList lines, names, values;
    lines.SetText(c.lines);
    // The two lists run in parallel: the value at an index belongs to the name at the same index.
    for (const auto& [name, value] : c.variables) {
      names.Add(name);
      values.Add(value);
    }
    // The expected texts have no line end after the last line, so joining the lines must not add
    // one.
    EXPECT_EQ(BuildQbeText(&lines, &names, &values), c.expected);
  }
}

// Keeps the codes in the order they arrive, so a test can tell a first refusal from the one after
// a retry. Accept chooses the answer to the prompt: true adds a password to the session and lets
// the open go on, false does neither.
struct ErrorLog : TObject {
  std::vector<Integer> Codes;
  int Prompts = 0;
  bool Accept = true;
  void OnError(TwwQBE*, Integer code) { Codes.push_back(code); }
  void OnPassword(TObject*, bool& go) {
    ++Prompts;
    if (Accept) Session().AddPassword("secret");
    go = Accept;
  }
};

// Turns the outcome into text for one comparison: an open that unexpectedly succeeds gives
// "(opened)", which differs from each expected message. Other exception types pass through and
// fail the test.
String OpenError(TDataSet& data) {
  try {
    data.Open();
  } catch (const EDatabaseError& e) {
    return e.Message();
  }
  return "(opened)";
}

class QbeOpening : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    CreateEmployees();
    qbe = std::make_unique<TwwQBE>();
    qbe->SetName("Qbe1");
    qbe->SetDatabaseName(folder);
    // The first line is not empty, which is what gets the text as far as a statement, and ~code is
    // the variable a test may set.
    qbe->QBE()->SetText("Query\r\nEMP | CODE |\r\n     | Check ~code |\r\n");
    qbe->OnError = TwwQBEErrorEvent(&log, &ErrorLog::OnError);
    Session().OnPassword = TPasswordEvent(&log, &ErrorLog::OnPassword);
  }
  void TearDown() override {
    // The handler points at log, which ends with this fixture, and a password left in the session
    // could change the next test, so both are removed here.
    Session().OnPassword = TPasswordEvent();
    Session().RemoveAllPasswords();
    qbe.reset();
    TableFixture::TearDown();
  }
  std::unique_ptr<TwwQBE> qbe;
  ErrorLog log;
  // Begins with the component name given in SetUp; change the two together.
  const String noCursor = "Qbe1: The dataset has no cursor: nothing was given to open";
};

// The refusal itself reaches only OnError. The exception comes afterwards, from the dataset being
// left without a cursor, which is why its message says nothing of the query text.
TEST_F(QbeOpening, TheEngineRefusesTheTextThroughOnErrorThenTheOpenFails) {
  qbe->SetVariable("code", "E01");
  EXPECT_EQ(OpenError(*qbe), noCursor);
  EXPECT_EQ(log.Codes, std::vector<Integer>{DBIResults::QueryByExampleNotSupported});
  EXPECT_EQ(log.Prompts, 0);
  EXPECT_FALSE(qbe->Active());
  EXPECT_EQ(qbe->Database(), nullptr) << "the database is let go";
}

TEST_F(QbeOpening, APasswordRefusalAsksThePromptAndPreparesAgainWhenAnswered) {
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    // Both passes share one log, so it is emptied before each.
    log.Codes.clear();
    log.Prompts = 0;
    log.Accept = accept;
    // Only the next prepare fails with this code. When the prompt is accepted, the second prepare
    // runs normally and meets the usual refusal of the query text.
    FailNextPrepareForTest(0x2901);
    EXPECT_EQ(OpenError(*qbe), noCursor);
    EXPECT_EQ(log.Prompts, 1);
    // Accepted, the log holds two codes, one for each prepare. Declined, it holds the first alone,
    // which shows that nothing was prepared again. The open ends with the same message in both
    // passes.
    const std::vector<Integer> expected =
        accept ? std::vector<Integer>{0x2901, DBIResults::QueryByExampleNotSupported} : std::vector<Integer>{0x2901};
    EXPECT_EQ(log.Codes, expected);
  }
}

// The message equals that of a refused text, so the empty code list is what tells the two apart.
TEST_F(QbeOpening, AnEmptyFirstLineOpensAsADatasetWithoutACursor) {
  qbe->QBE()->SetText("\r\nEMP | CODE |\r\n");
  EXPECT_EQ(OpenError(*qbe), noCursor);
  EXPECT_TRUE(log.Codes.empty()) << "no statement was made";
}

class AnswerTables : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    CreateEmployees();
    // The alias file name is a setting outside the fixture; it is kept here and put back in
    // TearDown.
    savedAliases = AdsAliasFileName();
    std::filesystem::create_directory(folder + "/answers");
    const std::string ini = folder + "/ALIASES.INI";
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before its name is handed over.
    std::ofstream(ini) << "[Databases]\r\nWORK=" << folder << "/answers\r\n";
    SetAdsAliasFileName(ini);
    query = std::make_unique<TQuery>();
    query->SetName("Query1");
    query->SetDatabaseName(folder);
  }
  void TearDown() override {
    query.reset();
    SetAdsAliasFileName(savedAliases);
    TableFixture::TearDown();
  }
  void OpenQuery(const String& sql) {
    query->Close();
    query->SQL()->SetText(sql);
    query->Open();
  }
  // The codes of a table of the folder (or of another folder by path).
  std::vector<String> CodesOf(const String& name) {
    // Local, so the table is let go on return; an open one would block the next answer of that
    // name.
    TTable table;
    table.SetDatabaseName(folder);
    table.SetTableName(name);
    table.Open();
    return WalkAll(table);
  }
  // Needs an open query, since it hands over the query's cursor. The responder lives for this call
  // only and collects the text of each dialog; without a list the texts are dropped.
  bool Apply(const String& name, std::vector<String>* shown = nullptr) {
    TModalResponderScope responder([&](TModalRequest& request) {
      if (shown) shown->push_back(request.Text);
    });
    return ApplyAnswerTable(query.get(), query->Handle(), name);
  }
  String savedAliases;
  std::unique_ptr<TQuery> query;
};

TEST_F(AnswerTables, TheAnswerBecomesATableAlsoOverAnExistingOne) {
  OpenQuery("SELECT * FROM EMP WHERE DEPT = 'D1'");
  std::vector<String> shown;
  EXPECT_TRUE(Apply("ANSWER", &shown));
  EXPECT_TRUE(shown.empty());
  // Three codes first, then two from the other department: the second answer replaces the table
  // and adds nothing to the old rows.
  EXPECT_EQ(CodesOf("ANSWER"), (Codes{"E01", "E03", "E05"}));
  OpenQuery("SELECT * FROM EMP WHERE DEPT = 'D2'");
  EXPECT_TRUE(Apply("ANSWER"));
  EXPECT_EQ(CodesOf("ANSWER"), (Codes{"E02", "E04"}));
  EXPECT_FALSE(Apply(""));
}

TEST_F(AnswerTables, AnAliasNamesTheFolderAndAnUnknownOneIsRefused) {
  OpenQuery("SELECT * FROM EMP WHERE DEPT = 'D3'");
  EXPECT_TRUE(Apply(":WORK:ANSWER"));
  EXPECT_EQ(CodesOf(folder + "/answers/ANSWER"), Codes{"E06"});
  EXPECT_FALSE(std::filesystem::exists(folder + "/ANSWER.adt"));
  // An alias that is not in the file, an empty alias, and a known alias without a table name: each
  // gives the same message, shown once.
  for (const char* name : {":NOALIAS:ANSWER", "::ANSWER", ":WORK:"}) {
    SCOPED_TRACE(name);
    std::vector<String> shown;
    EXPECT_FALSE(Apply(name, &shown));
    EXPECT_EQ(shown, std::vector<String>{"Invalid Alias in QBE"});
  }
}

TEST_F(AnswerTables, ADriveLetterNameIsCopiedToThatPathOfThisMachine) {
  OpenQuery("SELECT * FROM EMP WHERE DEPT = 'D2'");
  // The path after the letter is used as it stands, so the table is found under the folder itself;
  // the letter counts in either case.
  EXPECT_TRUE(Apply("C:" + folder + "/answers/COPIED"));
  EXPECT_EQ(CodesOf(folder + "/answers/COPIED"), (Codes{"E02", "E04"}));
  OpenQuery("SELECT * FROM EMP WHERE DEPT = 'D3'");
  EXPECT_TRUE(Apply("c:" + folder + "/answers/COPIED")) << "an existing copy is replaced";
  EXPECT_EQ(CodesOf(folder + "/answers/COPIED"), Codes{"E06"});
}

TEST_F(AnswerTables, AnAnswerThatCannotBeMadeSaysSoAndLeavesTheOldTable) {
  OpenQuery("SELECT * FROM EMP WHERE DEPT = 'D1'");
  ASSERT_TRUE(Apply("ANSWER"));
  // Even a read-only table keeps the file in use, so the second answer cannot take its place.
  TTable holder;
  holder.SetDatabaseName(folder);
  holder.SetTableName("ANSWER");
  holder.SetReadOnly(true);
  holder.Open();
  OpenQuery("SELECT * FROM EMP WHERE DEPT = 'D2'");
  std::vector<String> shown;
  EXPECT_FALSE(Apply("ANSWER", &shown));
  holder.Close();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("(ANSWER)"), String::npos) << shown[0];
  // The first answer's codes, not E02 and E04: the failed attempt left the old rows whole.
  EXPECT_EQ(CodesOf("ANSWER"), (Codes{"E01", "E03", "E05"}));
}

}  // namespace
