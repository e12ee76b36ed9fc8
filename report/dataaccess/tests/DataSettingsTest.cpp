// The data settings: their values after creation, the follow-ups of choosing a session type or
// a database type, when changes are reported, copying, and the "DataAccess" section of a real
// ini file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/runtime/IniFiles.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/DataSettings.h"
#include "report/foundation/Communicator.h"
#include "report/foundation/IniStorage.h"

namespace {

// A storage over an ini file of the test's choosing; every write reaches the file at once.
class FileStorage : public TppCustomIniFileStorage {
 public:
  explicit FileStorage(const std::string& aFileName) : TppCustomIniFileStorage(std::make_unique<TIniFile>(aFileName)) {}
};

struct ChangeCounter : TObject {
  int count = 0;
  void Changed(TObject* Sender) {
    (void)Sender;
    ++count;
  }
};

class DataSettingsTest : public testing::Test {
 protected:
  DataSettingsTest() {
    folder_ = std::filesystem::temp_directory_path() / ("kovar-datasettings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    iniFile_ = (folder_ / "settings.ini").string();
    std::filesystem::remove(iniFile_);
    settings_.OnChange = TNotifyEvent(&changes_, &ChangeCounter::Changed);
  }
  ~DataSettingsTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string FileText() const {
    std::ifstream in(iniFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path folder_;
  std::string iniFile_;
  TComponent form_{nullptr};
  // The designer whose settings these are, on a form beside the dictionaries.
  TppCommunicator* designer_ = new TppCommunicator(&form_);
  TppDataSettings settings_{designer_};
  ChangeCounter changes_;
};

TEST_F(DataSettingsTest, StartsAsANewDesignerNeedsIt) {
  TppDataSettings fresh(nullptr);
  EXPECT_EQ(fresh.DatabaseName(), "");
  EXPECT_EQ(fresh.SessionType(), "BDESession");
  EXPECT_FALSE(fresh.AllowEditSQL());
  EXPECT_EQ(fresh.DataDictionary(), nullptr);
  EXPECT_EQ(fresh.DatabaseType(), dtParadox);
  EXPECT_EQ(fresh.CollationType(), ctASCII);
  EXPECT_TRUE(fresh.IsCaseSensitive());
  EXPECT_EQ(fresh.SQLType(), sqBDELocal);
  EXPECT_FALSE(fresh.UseDataDictionary());
  EXPECT_TRUE(fresh.Active());
}

TEST_F(DataSettingsTest, ADatabaseTypeBringsItsCollationAndCaseRule) {
  struct Case {
    TppDatabaseType type;
    TppCollationType collation;
    bool caseSensitive;
  };
  const Case cases[] = {
      {dtInterBase, ctASCII, false}, {dtParadox, ctASCII, true}, {dtOracle, ctANSI, false},
      {dtADS, ctASCII, false},       {dtOther, ctANSI, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    settings_.SetDatabaseType(c.type);
    EXPECT_EQ(settings_.CollationType(), c.collation);
    EXPECT_EQ(settings_.IsCaseSensitive(), c.caseSensitive);
  }
  EXPECT_EQ(changes_.count, 5);
}

TEST_F(DataSettingsTest, LeavingTheDefaultSessionLeavesItsLocalSQL) {
  struct Case {
    const char* sessionType;
    TppSQLType before;
    TppSQLType after;
  };
  // The default session's name is compared with case: another spelling is another session.
  const Case cases[] = {
      {"SQLiteSession", sqBDELocal, sqSQL1},
      {"SQLiteSession", sqSQL2, sqSQL2},
      {"bdesession", sqBDELocal, sqSQL1},
      {"BDESession", sqBDELocal, sqBDELocal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sessionType);
    settings_.SetSQLType(c.before);
    settings_.SetDatabaseName("Payroll");
    settings_.SetSessionType(c.sessionType);
    EXPECT_EQ(settings_.SessionType(), c.sessionType);
    EXPECT_EQ(settings_.SQLType(), c.after);
    EXPECT_EQ(settings_.DatabaseName(), "");
  }
}

TEST_F(DataSettingsTest, WithoutAParentNothingIsReportedOrDerived) {
  TppDataSettings orphan(nullptr);
  ChangeCounter changes;
  orphan.OnChange = TNotifyEvent(&changes, &ChangeCounter::Changed);
  orphan.SetDatabaseName("Payroll");
  orphan.SetSessionType("SQLiteSession");
  orphan.SetDatabaseType(dtOracle);
  orphan.SetAllowEditSQL(true);
  EXPECT_EQ(orphan.DatabaseName(), "Payroll");
  EXPECT_EQ(orphan.SQLType(), sqBDELocal);
  EXPECT_EQ(orphan.CollationType(), ctASCII);
  EXPECT_TRUE(orphan.IsCaseSensitive());
  EXPECT_EQ(changes.count, 0);
}

TEST_F(DataSettingsTest, AParentBeingReadLoadedOrDestroyedHearsNothing) {
  for (TComponentState state : {csReading, csLoading, csDestroying}) {
    SCOPED_TRACE(state);
    designer_->SetComponentState(state, true);
    settings_.SetDatabaseName("Payroll");
    settings_.SetSessionType("SQLiteSession");
    settings_.SetDatabaseType(dtOracle);
    designer_->SetComponentState(state, false);
    // A stored value is taken as it stands, without the follow-ups of a user's choice.
    EXPECT_EQ(settings_.DatabaseName(), "Payroll");
    EXPECT_EQ(settings_.SQLType(), sqBDELocal);
    EXPECT_EQ(settings_.CollationType(), ctASCII);
    settings_.SetSessionType("BDESession");
    settings_.SetDatabaseType(dtParadox);
  }
  EXPECT_EQ(changes_.count, 6);  // only the resets in between, made outside those states
}

TEST_F(DataSettingsTest, AssignCopiesAllButReportsOnce) {
  TppDataSettings source(nullptr);
  TppDataDictionary dictionary(nullptr);
  source.SetDatabaseName("Payroll");
  source.SetSessionType("SQLiteSession");
  source.SetDatabaseType(dtOther);
  source.SetCollationType(ctANSI);
  source.SetIsCaseSensitive(false);
  source.SetSQLType(sqSQL2);
  source.SetAllowEditSQL(true);
  source.SetUseDataDictionary(true);
  source.SetDataDictionary(&dictionary);

  settings_.Assign(&source);
  EXPECT_EQ(changes_.count, 1);
  EXPECT_TRUE(settings_.IsEqual(&source));
  EXPECT_EQ(settings_.DataDictionary(), &dictionary);
  EXPECT_EQ(settings_.DatabaseName(), "Payroll");  // not cleared by the session type's setter

  // Plain settings give nothing to these, yet the copy still counts as a change.
  TppBasicDataSettings basic(nullptr);
  basic.SetDatabaseName("Other");
  settings_.Assign(&basic);
  EXPECT_EQ(settings_.DatabaseName(), "Payroll");
  EXPECT_EQ(changes_.count, 2);

  // The base copies its two values from any data settings, reporting nothing.
  basic.Assign(&source);
  EXPECT_EQ(basic.DatabaseName(), "Payroll");
  EXPECT_EQ(basic.SessionType(), "SQLiteSession");

  // The dictionary is no part of equality; every other value is.
  settings_.SetDataDictionary(nullptr);
  EXPECT_TRUE(settings_.IsEqual(&source));
  settings_.SetAllowEditSQL(false);
  EXPECT_FALSE(settings_.IsEqual(&source));
}

TEST_F(DataSettingsTest, AnEmptyStorageGivesTheLoadDefaults) {
  FileStorage storage(iniFile_);
  settings_.LoadFromStorage(storage, designer_);
  // These differ from a new object's in collation, AllowEditSQL and the case rule.
  EXPECT_EQ(settings_.DatabaseName(), "DBDEMOS");
  EXPECT_EQ(settings_.SessionType(), "BDESession");
  EXPECT_EQ(settings_.DatabaseType(), dtParadox);
  EXPECT_EQ(settings_.CollationType(), ctANSI);
  EXPECT_EQ(settings_.SQLType(), sqBDELocal);
  EXPECT_TRUE(settings_.AllowEditSQL());
  EXPECT_FALSE(settings_.IsCaseSensitive());
  EXPECT_FALSE(settings_.UseDataDictionary());
  EXPECT_EQ(settings_.DataDictionary(), nullptr);
  EXPECT_EQ(changes_.count, 0);
}

TEST_F(DataSettingsTest, SavedSettingsComeBackWithTheirDictionary) {
  auto* dictionary = new TppDataDictionary(&form_);
  dictionary->SetUserName("PayrollDictionary");
  settings_.SetDatabaseName("Payroll");
  settings_.SetSessionType("SQLiteSession");
  settings_.SetDatabaseName("Payroll");
  settings_.SetDatabaseType(dtOther);
  settings_.SetSQLType(sqSQL2);
  settings_.SetAllowEditSQL(true);
  settings_.SetUseDataDictionary(true);
  settings_.SetDataDictionary(dictionary);
  {
    FileStorage storage(iniFile_);
    settings_.SaveToStorage(storage);
  }
  // Ordinals as written out by hand: dtOther is the 13th type, ctANSI the first collation.
  const std::string text = FileText();
  for (const char* line : {"[DataAccess]", "DatabaseName=Payroll", "SessionType=SQLiteSession", "CollationType=0",
                           "DatabaseType=12", "SQLType=2", "AllowEditSQL=1", "IsCaseSensitive=0",
                           "UseDataDictionary=1", "DataDictionary=PayrollDictionary"})
    EXPECT_NE(text.find(line), std::string::npos) << line;

  TppDataSettings loaded(designer_);
  FileStorage storage(iniFile_);
  loaded.LoadFromStorage(storage, designer_);
  EXPECT_TRUE(loaded.IsEqual(&settings_));
  EXPECT_EQ(loaded.DataDictionary(), dictionary);

  // A freed dictionary is forgotten by both.
  delete dictionary;
  EXPECT_EQ(loaded.DataDictionary(), nullptr);
  EXPECT_EQ(settings_.DataDictionary(), nullptr);
}

TEST_F(DataSettingsTest, SavingWithoutADictionaryClearsTheOldName) {
  // The storage still names a dictionary that the form holds, from an earlier save.
  auto* dictionary = new TppDataDictionary(&form_);
  dictionary->SetUserName("OldDictionary");
  FileStorage storage(iniFile_);
  storage.WriteString("DataAccess", "DataDictionary", "OldDictionary");

  settings_.SaveToStorage(storage);  // these settings use no dictionary
  TppDataSettings loaded(designer_);
  loaded.LoadFromStorage(storage, designer_);
  EXPECT_EQ(loaded.DataDictionary(), nullptr);
}

TEST_F(DataSettingsTest, StoredOrdinalsOutsideTheirTypesFallBackToTheDefaults) {
  FileStorage storage(iniFile_);
  storage.WriteInteger("DataAccess", "DatabaseType", 99);
  storage.WriteInteger("DataAccess", "CollationType", -1);
  storage.WriteInteger("DataAccess", "SQLType", 3);
  settings_.LoadFromStorage(storage, designer_);
  EXPECT_EQ(settings_.DatabaseType(), dtParadox);
  EXPECT_EQ(settings_.CollationType(), ctANSI);
  EXPECT_EQ(settings_.SQLType(), sqBDELocal);
}

}  // namespace
