// The "Database Settings" dialog offscreen as the data workspace opens it: the form registered
// for TppCustomDataSettingsDialog, over a temporary alias folder, driven by clicks and keys.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/engine/AliasFile.h"
#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Form.h"
#include "platform/gui/Label.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/DataSettings.h"
#include "report/dataaccess/design/DataSettingsDialog.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/Report.h"

namespace {

// Two aliases of a temporary folder; the folder itself is the name the host program may store.
struct AliasFolder {
  // Both aliases point at the same existing folder, so tests can tell them apart by name alone.
  // The pattern must be a writable array because mkdtemp replaces the six X characters in place.
  // The stream is a temporary, so the alias file is written out and closed by the end of its
  // statement, before anything reads it.
  AliasFolder() {
    char pattern[] = "/tmp/dataaccess-settings-XXXXXX";
    root = mkdtemp(pattern);
    folder = root + "/tables";
    std::filesystem::create_directories(folder);
    aliasFile = root + "/ADS.INI";
    std::ofstream(aliasFile) << "[Databases]\nDesk=" << folder << "\nArchive=" << folder << "\n";
  }
  // Removing the root takes the tables folder and the alias file with it.
  ~AliasFolder() { std::filesystem::remove_all(root); }
  std::string root, folder, aliasFile;
};

// Joins the entries in list order, so one string comparison checks both content and order.
// CommaText quotes an entry that holds a space, which is why "Local SQL" is expected inside
// escaped quotes.
String Items(TComboBox* aCombo) { return aCombo->Items()->CommaText(); }

// Counts the changes the settings report.
class TChangeCounter : public TObject {
  KOVAR_CLASS(TChangeCounter, TObject)
 public:
  int count = 0;
  void Changed(TObject*) { ++count; }
};

// Member order matters here. The alias folder is declared first, so its file exists when the
// constructor body names it and is deleted last. The settings come after the counter and the
// parent they refer to, and so are destroyed before them.
class DataSettingsDialogTest : public testing::Test {
 protected:
  DataSettingsDialogTest() {
    EnsureGuiApplication();
    previousAliasFile_ = AdsAliasFileName();
    // The alias file name is set through a free function and outlives the fixture, so the previous
    // one is kept and put back in the destructor.
    SetAdsAliasFileName(aliases.aliasFile);
    form->SetName("Form1");
    report = new TppReport(form.get());
    report->SetName("ppReport1");
    module = static_cast<TdaDataModule*>(TppReportModule::CreateForReport(TdaDataModule::StaticClass(), report));
    settings.SetDatabaseName("Desk");
    // Connected after the name is stored, so this first assignment does not reach the counter.
    settings.OnChange = TNotifyEvent(&changes, &TChangeCounter::Changed);
  }
  ~DataSettingsDialogTest() override {
    // The form goes first, while the alias file name still points at the temporary file; the other
    // members follow after this body.
    form.reset();
    SetAdsAliasFileName(previousAliasFile_);
  }

  // Opens the dialog as the data page does and runs the user's steps in it.
  void Open(const std::function<void(TdaDataSettingsDialog&)>& act) {
    // The second callback receives the open dialog and has to end by clicking OK or Cancel, since
    // ShowModal returns once the dialog is closed. The first one owns the form and frees it after
    // that.
    run.ShowFrom<TdaDataSettingsDialog>(
        [this] {
          std::unique_ptr<TppForm> dialogForm(
              ppCreateReplaceableForm(TppCustomDataSettingsDialog::StaticClass(), nullptr));
          // The form is created from the registered base class, so the interface is found by a
          // run-time cast, which gives null if the registered form does not implement it. The
          // assertion then leaves just this lambda, and no dialog is shown.
          auto* dialog = dynamic_cast<IppDataSettingsDialog*>(dialogForm.get());
          ASSERT_NE(dialog, nullptr);
          dialog->DataModule = module;
          dialog->SetDataSettings(&settings);
          // Reset after the settings are handed over, so changes made by the test's setup or by
          // loading the dialog do not count. What remains is what the user's steps write.
          changes.count = 0;
          dialogForm->ShowModal();
        },
        act);
    // Holds for each call separately: one test opens the dialog twice on the same run object.
    EXPECT_EQ(run.Shown, 1);
  }

  AliasFolder aliases;
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TppReport* report = nullptr;
  TdaDataModule* module = nullptr;
  TChangeCounter changes;
  // The settings' parent reports their changes.
  TppCommunicator parent{nullptr};
  TppDataSettings settings{&parent};
  TDialogRun run;

 private:
  String previousAliasFile_;
};

}  // namespace

TEST_F(DataSettingsDialogTest, TheStoredSettingsFillEveryControlAndChoicesRefillTheOthers) {
  // The lists expected below belong to this session type, so the test stops here if the settings
  // start with another one.
  ASSERT_EQ(settings.SessionType(), "BDESession");
  // A snapshot without a parent, compared with the settings once the dialog is closed.
  TppDataSettings copy(nullptr);
  copy.Assign(&settings);
  Open([&](TdaDataSettingsDialog& d) {
    EXPECT_EQ(d.Caption(), "Database Settings");
    EXPECT_EQ(d.ClientWidth(), 282);
    EXPECT_EQ(d.ClientHeight(), 313);
    struct Placed {
      TControl* control;
      Integer left, top;
      const char* caption;
    };
    // Combo boxes carry a null caption, which skips the caption check for them; their text is
    // checked separately below.
    for (const Placed& p : {Placed{d.lblDataConnection, 11, 3, "Data Connection"},
                            Placed{d.lblSessionType, 14, 25, "Session Type"},
                            Placed{d.cbxSessionType, 112, 21, nullptr},
                            Placed{d.lblDatabaseName, 14, 52, "Database Name"},
                            Placed{d.cbxDatabaseName, 112, 49, nullptr},
                            Placed{d.lblDatabaseType, 14, 80, "Database Type"},
                            Placed{d.lblCollationType, 14, 111, "Collation Types"},
                            Placed{d.lblCaseSensitive, 132, 135, "Case Sensitive"},
                            Placed{d.lblDataAccess, 11, 153, "Data Access"},
                            Placed{d.lblSQLType, 15, 175, "SQL Type"},
                            Placed{d.lblEditSQLAsText, 132, 201, "Allow Edit SQL As Text"},
                            Placed{d.lblUseDataDictionary, 31, 221, "Data Dictionary"},
                            Placed{d.cbxDataDictionary, 112, 237, nullptr},
                            Placed{d.btnOK, 121, 282, "OK"},
                            Placed{d.btnCancel, 201, 282, "Cancel"}}) {
      EXPECT_EQ(p.control->Left(), p.left) << p.control->Name();
      EXPECT_EQ(p.control->Top(), p.top) << p.control->Name();
      if (p.caption) {
        EXPECT_EQ(p.control->Caption(), p.caption);
      }
    }
    EXPECT_EQ(d.cbxSessionType->Text(), "BDESession");
    // IndexOf gives a negative number for a missing entry. Presence is enough here, as the list
    // may hold further session types.
    EXPECT_GE(d.cbxSessionType->Items()->IndexOf("ADSSession"), 0);
    // The alias file names Desk first, so the expected order is not the order of the file.
    EXPECT_EQ(Items(d.cbxDatabaseName), "Archive,Desk");
    EXPECT_EQ(d.cbxDatabaseName->Text(), "Desk");
    EXPECT_EQ(Items(d.cbxDatabaseType), "Other,Paradox");
    EXPECT_EQ(d.cbxDatabaseType->Text(), "Paradox");
    EXPECT_EQ(Items(d.cbxCollationType), "ANSI,ASCII");
    EXPECT_EQ(d.cbxCollationType->Text(), "ASCII");
    EXPECT_TRUE(d.ckbCaseSensitive->Checked());
    EXPECT_EQ(Items(d.cbxSQLType), "\"Local SQL\",SQL1,SQL2");
    EXPECT_EQ(d.cbxSQLType->Text(), "Local SQL");
    EXPECT_FALSE(d.ckbEditSQLAsText->Checked());

    // Another session type brings its own database types and names.
    Choose(d.cbxSessionType, "ADSSession");
    EXPECT_EQ(Items(d.cbxDatabaseType), "ADS");
    EXPECT_EQ(d.cbxDatabaseType->Text(), "ADS");
    EXPECT_EQ(Items(d.cbxDatabaseName), "Archive,Desk");
    // Both sessions list the same names, yet the chosen one is dropped with the session change.
    EXPECT_EQ(d.cbxDatabaseName->Text(), "");
    Choose(d.cbxSessionType, "BDESession");
    // A database type brings the session's defaults for it.
    Choose(d.cbxDatabaseType, "Other");
    EXPECT_EQ(d.cbxCollationType->Text(), "ANSI");
    EXPECT_FALSE(d.ckbCaseSensitive->Checked());
    EXPECT_EQ(d.cbxSQLType->Text(), "SQL2");
    Choose(d.cbxDatabaseType, "Paradox");
    EXPECT_EQ(d.cbxCollationType->Text(), "ASCII");
    EXPECT_TRUE(d.ckbCaseSensitive->Checked());
    EXPECT_EQ(d.cbxSQLType->Text(), "Local SQL");
    // A typed name that is not offered is cleared; an offered one chosen brings its type.
    TestKit::Focus(d.cbxDatabaseName);
    TestKit::TypeText("Nowhere");
    EXPECT_EQ(d.cbxDatabaseName->Text(), "");
    EXPECT_EQ(d.cbxDatabaseName->ItemIndex(), -1);
    // Set to Other first, so that Paradox afterwards can come from nothing but the choice of
    // Archive.
    Choose(d.cbxDatabaseType, "Other");
    Choose(d.cbxDatabaseName, "Archive");
    EXPECT_EQ(d.cbxDatabaseType->Text(), "Paradox");
    // The labels toggle their boxes.
    TestKit::Click(d.lblEditSQLAsText);
    EXPECT_TRUE(d.ckbEditSQLAsText->Checked());
    // The return to Paradox had checked this box again, so one click on the label clears it.
    TestKit::Click(d.lblCaseSensitive);
    EXPECT_FALSE(d.ckbCaseSensitive->Checked());
    TestKit::Click(d.btnCancel);
  });
  // By now the name, the case flag and the SQL flag in the dialog differ from the stored ones, so
  // equality shows that the edits were dropped.
  EXPECT_TRUE(settings.IsEqual(&copy)) << "Cancel writes nothing";
  EXPECT_EQ(changes.count, 0);
}

TEST_F(DataSettingsDialogTest, AStoredFolderPathStaysSelectedAndOkKeepsTheSettingsAsTheyWere) {
  settings.SetDatabaseName(aliases.folder);
  // The collation, case flag and SQL type set below all differ from the Paradox defaults of the
  // first test (ASCII, checked, Local SQL). Filling the type box must therefore not bring those
  // defaults over the stored values.
  settings.SetDatabaseType(dtParadox);
  settings.SetCollationType(ctANSI);
  settings.SetIsCaseSensitive(false);
  settings.SetSQLType(sqSQL1);
  settings.SetAllowEditSQL(true);
  TppDataSettings copy(nullptr);
  copy.Assign(&settings);
  Open([&](TdaDataSettingsDialog& d) {
    EXPECT_EQ(d.cbxDatabaseName->Text(), aliases.folder);
    // The folder is no alias, so an index of 0 or more means the dialog added it to the list as an
    // entry instead of just showing its text.
    EXPECT_GE(d.cbxDatabaseName->ItemIndex(), 0);
    EXPECT_EQ(d.cbxDatabaseType->Text(), "Paradox");
    EXPECT_EQ(d.cbxCollationType->Text(), "ANSI");
    EXPECT_FALSE(d.ckbCaseSensitive->Checked());
    EXPECT_EQ(d.cbxSQLType->Text(), "SQL1");
    EXPECT_TRUE(d.ckbEditSQLAsText->Checked());
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(settings.DatabaseName(), aliases.folder);
  EXPECT_TRUE(settings.IsEqual(&copy));

  // Another session type and back: the entry goes, as the session does not list it.
  Open([&](TdaDataSettingsDialog& d) {
    // The names are listed anew on each session change. The settings still hold the folder path,
    // but the refilled list does not take it from there.
    Choose(d.cbxSessionType, "ADSSession");
    Choose(d.cbxSessionType, "BDESession");
    EXPECT_LT(d.cbxDatabaseName->Items()->IndexOf(aliases.folder), 0);
    EXPECT_EQ(d.cbxDatabaseName->Text(), "");
    TestKit::Click(d.btnCancel);
  });
}

TEST_F(DataSettingsDialogTest, WithoutADictionaryTheBoxIsOffAndOkWritesEverySetterOnce) {
  // Stored as true while the form has no dictionary, so the false read after OK must have been
  // written by the dialog.
  settings.SetUseDataDictionary(true);
  Open([&](TdaDataSettingsDialog& d) {
    EXPECT_FALSE(d.ckbDataDictionary->Enabled());
    EXPECT_FALSE(d.lblUseDataDictionary->Enabled());
    EXPECT_FALSE(d.ckbDataDictionary->Checked());
    EXPECT_FALSE(d.cbxDataDictionary->Enabled());
    TestKit::Click(d.btnOK);
  });
  EXPECT_FALSE(settings.UseDataDictionary());
  EXPECT_EQ(settings.DataDictionary(), nullptr);
  EXPECT_EQ(settings.DatabaseName(), "Desk");
  // Every setter but the dictionary's reports its change.
  EXPECT_EQ(changes.count, 8);
}

TEST_F(DataSettingsDialogTest, AReachableDictionaryIsOfferedAndTakenWhenTheBoxIsChecked) {
  // Created on the form that holds the report and before the dialog opens, so that it can be found
  // when the list is filled. The list shows its user name.
  auto* dictionary = new TppDataDictionary(form.get());
  dictionary->SetUserName("PayrollDictionary");
  Open([&](TdaDataSettingsDialog& d) {
    EXPECT_TRUE(d.ckbDataDictionary->Enabled());
    EXPECT_EQ(Items(d.cbxDataDictionary), "PayrollDictionary");
    // The first dictionary is already selected while the box is off and the list disabled.
    // Checking the box is therefore enough for OK to store it, with no choice from the list.
    EXPECT_EQ(d.cbxDataDictionary->ItemIndex(), 0);
    EXPECT_FALSE(d.cbxDataDictionary->Enabled());
    TestKit::Click(d.lblUseDataDictionary);
    EXPECT_TRUE(d.ckbDataDictionary->Checked());
    EXPECT_TRUE(d.cbxDataDictionary->Enabled());
    TestKit::Click(d.btnOK);
  });
  EXPECT_TRUE(settings.UseDataDictionary());
  EXPECT_EQ(settings.DataDictionary(), dictionary);
}

TEST_F(DataSettingsDialogTest, ASessionTypeWithoutAClassOffersNoDatabaseTypeAndOkStoresOther) {
  // With no session class there is no session object to ask, so both lists stay empty. OK then has
  // no selected type to translate and falls back to dtOther.
  settings.SetSessionType("NoSuchSession");
  Open([&](TdaDataSettingsDialog& d) {
    EXPECT_EQ(d.Session(), nullptr);
    EXPECT_EQ(d.cbxDatabaseType->Items()->Count(), 0);
    EXPECT_EQ(d.cbxDatabaseName->Items()->Count(), 0);
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(settings.DatabaseType(), dtOther);
}
