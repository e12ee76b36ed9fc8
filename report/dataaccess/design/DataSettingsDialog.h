// The "Database Settings" dialog: the session type, database, SQL dialect and grammar, the
// collation and case rule of master/detail keys, whether queries may be edited as text, and the
// data dictionary of the data workspace. It edits the settings it is handed: OK writes the nine
// values through the settings' setters in a fixed order, so the collation and case chosen win over
// the ones the database type derives; Cancel writes nothing.
//
// A stored database name the session does not list (a folder path the host program set, an alias
// missing from this machine's alias file) is offered as an entry of its own and selected, so OK
// keeps it; the entry goes when another session type is chosen. A name typed that is not offered
// is still cleared.
//
// The lists are sorted, so an entry's meaning is read from its text ("Paradox" is dtParadox, "ANSI"
// ctANSI; the SQL types sort in their own order). Choosing a session type makes a session of it
// (owned by the dialog) and refills the database types and names; choosing a database or a type
// selects the session's defaults for the type.
#pragma once

#include <memory>

#include "report/dataaccess/DataAccessTypes.h"
#include "report/foundation/DialogOperations.h"
#include "report/foundation/Forms.h"

class TBevel;
class TButton;
class TCheckBox;
class TComboBox;
class TLabel;
class TdaSession;

class TdaDataSettingsDialog : public TppCustomDataSettingsDialog, public IppDataSettingsDialog {
  KOVAR_CLASS(TdaDataSettingsDialog, TppCustomDataSettingsDialog)
  using OwnerType = TComponent;

  explicit TdaDataSettingsDialog(TComponent* aOwner);
  ~TdaDataSettingsDialog() override;

  TppDataSettings* GetDataSettings() override { return dataSettings_; }
  // Keeps the reference (not owned) and shows the settings.
  void SetDataSettings(TppDataSettings* aSettings) override;
  void ShowSettings() override;
  void LanguageChanged() override;

  void SelectSessionType(const String& aName);
  void SelectDatabaseName(const String& aName);
  void SelectDatabaseType(TppDatabaseType aType);
  void SelectCollationType(TppCollationType aType);

  // The session of the chosen type; nil when the type has no registered class.
  TdaSession* Session() const { return session_.get(); }

  TLabel* lblDataConnection = nullptr;
  TLabel* lblSessionType = nullptr;
  TComboBox* cbxSessionType = nullptr;
  TLabel* lblDatabaseName = nullptr;
  TComboBox* cbxDatabaseName = nullptr;
  TLabel* lblDatabaseType = nullptr;
  TComboBox* cbxDatabaseType = nullptr;
  TLabel* lblCollationType = nullptr;
  TComboBox* cbxCollationType = nullptr;
  TCheckBox* ckbCaseSensitive = nullptr;
  TLabel* lblCaseSensitive = nullptr;
  TLabel* lblDataAccess = nullptr;
  TLabel* lblSQLType = nullptr;
  TComboBox* cbxSQLType = nullptr;
  TCheckBox* ckbEditSQLAsText = nullptr;
  TLabel* lblEditSQLAsText = nullptr;
  TCheckBox* ckbDataDictionary = nullptr;
  TLabel* lblUseDataDictionary = nullptr;
  TComboBox* cbxDataDictionary = nullptr;
  TBevel* bvlConnection = nullptr;
  TBevel* bvlDataAccess = nullptr;
  TBevel* bvlDictionary = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

  void cbxSessionTypeChange(TObject* Sender);
  void cbxDatabaseNameChange(TObject* Sender);
  void cbxDatabaseTypeChange(TObject* Sender);
  void cbxCollationTypeChange(TObject* Sender);
  void ckbDataDictionaryClick(TObject* Sender);
  void lblCaseSensitiveClick(TObject* Sender);
  void lblEditSQLAsTextClick(TObject* Sender);
  void lblUseDataDictionaryClick(TObject* Sender);
  void btnOKClick(TObject* Sender);

 private:
  void UpdateDictionaryList();

  TppDataSettings* dataSettings_ = nullptr;
  std::unique_ptr<TdaSession> session_;
  // While the dialog itself changes a combo, its change handler stays out.
  bool selecting_ = false;
};

void RegisterDataSettingsDialog();
void UnregisterDataSettingsDialog();
