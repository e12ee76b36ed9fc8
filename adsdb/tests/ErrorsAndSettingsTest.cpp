// Engine failures as EADSDatabaseError (the dataset prefix, column names, a failure while
// another error is being handled), and the client settings component.
#include "adsdb/tests/AdsFixture.h"

#include "adsdb/AdsError.h"
#include "adsdb/AdsSettings.h"
#include "platform/runtime/FormatSettings.h"

// Provokes engine failures with a missing table, a missing folder and injected results, then
// inspects the code, message and names that the thrown error carries. Where an error is required,
// a failure is recorded straight after the call, so a silent success can't pass. The settings
// tests change process-wide values, so each restores the format settings through a scope object
// and keeps its settings component local, since a second live one is refused.
class Errors : public AdsFixture {};

TEST_F(Errors, DatasetFailuresArePrefixedWithTheDatasetNameAndCarryTheEngineCode) {
  auto table = Table("MISSING");
  try {
    table->Open();
    ADD_FAILURE() << "a missing table opened";
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(e.ACEErrorCode(), static_cast<Integer>(AE_TABLE_NOT_FOUND));
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(e.Message().rfind("AdsTable1: ", 0), 0u) << e.Message();
    // The prefix "AdsTable1: " is 11 characters long; anything longer means that the engine's own
    // text follows it.
    EXPECT_GT(e.Message().size(), 11u);
    EXPECT_EQ(e.DataSetName(), "AdsTable1");
    EXPECT_EQ(e.TableName(), "MISSING");
    EXPECT_EQ(e.DatabaseName(), folder);
  }
  EXPECT_FALSE(table->Active());
}

TEST_F(Errors, AFolderTheEngineRefusesGivesTheEngineTextWithoutPrefix) {
  auto table = Table("ANY");
  // The folder is refused before the table matters, so the error carries the path code and names
  // no dataset.
  table->SetDatabaseName(folder + "/no-such-folder");
  try {
    table->Open();
    ADD_FAILURE() << "a missing folder was accepted";
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(e.ACEErrorCode(), static_cast<Integer>(AE_PATH_NOT_FOUND));
    EXPECT_EQ(e.Message().find("AdsTable1"), String::npos) << e.Message();
    EXPECT_TRUE(e.DataSetName().empty());
  }
}

TEST_F(Errors, ColumnErrorsNameTheirColumn) {
  // The column name is taken from the quoted part of the text for these three codes. The same text
  // with 5150 gives none, so the code decides and not the wording.
  for (Integer code : {5147, 5148, 5149}) {
    EADSDatabaseError e(nullptr, "Column error: column \"EMPCODE\" is not valid.", code);
    EXPECT_EQ(e.ColumnName(), "EMPCODE") << code;
  }
  EADSDatabaseError other(nullptr, "Column error: column \"EMPCODE\" is not valid.", 5150);
  EXPECT_EQ(other.ColumnName(), "");
}

TEST_F(Errors, AFailureWhileAnotherErrorIsHandledIsStillReported) {
  TableDefinition d;
  d.AddField("NAME", ADS_STRING, 10);
  Create("PEOPLE", d);
  auto table = Table("PEOPLE");
  table->Open();
  // Armed after Open, so that the failure hits the call made by First.
  AdsTestFailNextCall("AdsGotoTop", 5022);
  try {
    table->First();
    ADD_FAILURE() << "the injected failure was lost";
  } catch (const EADSDatabaseError& first) {
    EXPECT_EQ(first.ACEErrorCode(), 5022);
    // Cleanup while the first error is alive meets a second engine failure.
    AdsTestFailNextCall("AdsGotoBottom", AE_INVALID_HANDLE);
    // Runs inside the handler, while the first exception is still alive; the second failure must
    // be thrown with its own code all the same.
    try {
      table->Last();
      ADD_FAILURE() << "the second failure was treated as success";
    } catch (const EADSDatabaseError& second) {
      EXPECT_EQ(second.ACEErrorCode(), static_cast<Integer>(AE_INVALID_HANDLE));
      EXPECT_EQ(second.Message(), "AdsTable1: Injected failure of AdsGotoBottom.");
    }
  }
}

TEST(Settings, OnlyOneSettingsComponentAndTheFirstKeepsWorking) {
  // Declared before the settings component and so destroyed after it, which restores the formats
  // last.
  FormatSettingsScope keep;
  TAdsSettings first(nullptr);
  try {
    TAdsSettings second(nullptr);
    ADD_FAILURE() << "a second settings component was made";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Only one AdsSettings component is allowed per application");
  }
  // The refused constructor must not leave itself in the count or take the first component out of
  // it.
  EXPECT_EQ(TAdsSettings::LiveCount(), 1);
  // Read back from the engine, to show that the first component still passes its values on.
  first.SetNumDecimals(4);
  UNSIGNED16 decimals = 0;
  AdsGetDecimals(&decimals);
  EXPECT_EQ(decimals, 4);
  // The number of decimals belongs to the engine, not to the component, so it is set back for
  // later tests.
  first.SetNumDecimals(2);
}

TEST(Settings, AnEmptyServerTypeSetIsRefusedAndTheOldSetKept) {
  FormatSettingsScope keep;
  TAdsSettings settings(nullptr);
  settings.SetAdsServerTypes({stADS_LOCAL, stADS_REMOTE});
  try {
    settings.SetAdsServerTypes({});
    ADD_FAILURE() << "an empty set was accepted";
  } catch (const AdsSettingsError& e) {
    EXPECT_EQ(e.Message(), "At least one server type must be selected.");
  }
  // The refused empty set must not have replaced the earlier one.
  EXPECT_TRUE(settings.AdsServerTypes() == (TAdsServerTypes{stADS_LOCAL, stADS_REMOTE}));
  // The types combine as bits: two different bits that add up to 6 are 2 and 4.
  EXPECT_EQ(AdsServerTypeBits({stADS_REMOTE, stADS_AIS}), 6);
}

TEST(Settings, DateFormatSetsTheShortDateFormatAndSeparator) {
  FormatSettingsScope keep;
  // Starts from a separator that neither format below uses, so the values checked must come from
  // SetDateFormat.
  FormatSettings().DateSeparator = '-';
  TAdsSettings settings(nullptr);
  settings.SetDateFormat("DD/MM/CCYY");
  EXPECT_EQ(FormatSettings().ShortDateFormat, "DD/MM/yyyy");
  EXPECT_EQ(FormatSettings().DateSeparator, '/');
  EXPECT_EQ(settings.GetDateFormat(), "DD/MM/CCYY");
  // A lower-case century and year are accepted as well, and the separator follows the new text.
  settings.SetDateFormat("MM.dd.ccyy");
  EXPECT_EQ(FormatSettings().ShortDateFormat, "MM.dd.yyyy");
  EXPECT_EQ(FormatSettings().DateSeparator, '.');
}

TEST(Settings, CacheCountsRefuseNegativesAndAcceptZero) {
  FormatSettingsScope keep;
  TAdsSettings settings(nullptr);
  EXPECT_EQ(settings.NumCachedCursors(), 25);
  try {
    // The limit lies between -1, which raises, and 0, which is stored.
    settings.SetNumCachedCursors(-1);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "NumCachedCursors value must be greater than zero.");
  }
  settings.SetNumCachedCursors(0);
  EXPECT_EQ(settings.NumCachedCursors(), 0);
}
