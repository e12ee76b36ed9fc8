/*
 * Works out where a database lives and keeps one engine connection to it. Place chooses the
 * location, Directory insists that it is an existing folder, and SetConnected opens or closes the
 * connection on that basis. Datasets register with AddDataSet and are closed before the connection
 * goes. Each object is also listed from construction to destruction, which is what FindDatabase
 * searches.
 */
#include "platform/dbtables/Database.h"

#include <algorithm>

#include "platform/data/DatabaseError.h"
#include "platform/dbtables/BDEDataSet.h"
#include "platform/dbtables/EngineErrors.h"
#include "platform/engine/AliasFile.h"
#include "platform/engine/TablePath.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Strings.h"

namespace {

std::vector<TDatabase*>& LiveDatabases() {
  static std::vector<TDatabase*> live;
  return live;
}

bool IsFolderText(const String& text) { return text.find_first_of("\\/") != String::npos; }

}  // namespace

TDatabase::TDatabase(TComponent* AOwner) : TComponent(AOwner), params_(std::make_unique<TStringList>()) {
  LiveDatabases().push_back(this);
}

TDatabase::~TDatabase() {
  // Leaves the list before closing, so a lookup made while the datasets close cannot find an
  // object that is being destroyed.
  std::erase(LiveDatabases(), this);
  Close();
}

void TDatabase::Publish(TPublisher<TDatabase>& p) {
  p.Property("AliasName", &TDatabase::AliasName, &TDatabase::SetAliasName);
  p.Property("Connected", &TDatabase::Connected, &TDatabase::SetConnected).Default(false);
  p.Property("DatabaseName", &TDatabase::DatabaseName, &TDatabase::SetDatabaseName);
  p.Property("DriverName", &TDatabase::DriverName, &TDatabase::SetDriverName);
  p.Property("Params", &TDatabase::Params, &TDatabase::SetParams);
}

void TDatabase::CheckInactive() const {
  if (Connected()) DatabaseError("Cannot perform this operation on an open database", Name());
}

void TDatabase::SetDatabaseName(const String& value) {
  CheckInactive();
  databaseName_ = value;
}

void TDatabase::SetAliasName(const String& value) {
  CheckInactive();
  aliasName_ = value;
}

void TDatabase::SetDriverName(const String& value) {
  CheckInactive();
  // An empty name falls back to the local driver, which keeps IsSQLBased false.
  driverName_ = value.empty() ? String("STANDARD") : value;
}

void TDatabase::SetParams(TStrings* value) {
  if (value) params_->Assign(value);
}

bool TDatabase::IsSQLBased() const { return !SameText(driverName_, "STANDARD"); }

// PATH of Params wins, then AliasName, then DatabaseName. With neither of the first two, "C:\Data"
// is taken as the place itself, while "Sales", if no such directory exists, is looked up as an
// alias.
String TDatabase::Place() const {
  String place = params_->Values("PATH");
  String alias = aliasName_;
  if (place.empty() && alias.empty()) {
    if (NamesServer(databaseName_) || IsFolderText(databaseName_) || DirectoryExists(databaseName_))
      place = databaseName_;
    else
      alias = databaseName_;
  }
  if (place.empty()) {
    if (alias.empty()) DatabaseError("No folder or alias given for the database", Name());
    place = ReadAdsAlias(alias).path;
    if (place.empty()) DatabaseError("Unknown alias: " + alias + " is not in the alias file " + AdsAliasFileName());
  }
  return place;
}

bool TDatabase::OnServer() const { return NamesServer(Place()); }

String TDatabase::Directory() const {
  String folder = Place();
  // The address is not shown: it may carry a password.
  if (NamesServer(folder))
    DatabaseError("The database's company is on a database server and has no folder of table files", Name());
  if (!DirectoryExists(folder)) DatabaseError("Database folder " + folder + " does not exist");
  return folder;
}

void TDatabase::SetConnected(bool value) {
  // An unchanged state does nothing, so the destructor may call Close on a database that was never
  // opened.
  if (value == Connected()) return;
  if (value) {
    String place = Place();
    ADSHANDLE handle = 0;
    if (NamesServer(place)) {
      // A server's roles are the company's users; a folder of free tables has none.
      const String user = params_->Values("USER NAME");
      const String password = params_->Values("PASSWORD");
      CheckEngine(AdsConnect60(place.c_str(), ADS_LOCAL_SERVER | ADS_REMOTE_SERVER, user.c_str(), password.c_str(), 0,
                               &handle));
    } else {
      // Directory raises for a missing folder before the engine is asked to connect.
      CheckEngine(AdsConnect(Directory().c_str(), &handle));
    }
    // Stored only after CheckEngine has passed, so a refused connection leaves Connected false.
    handle_ = handle;
    return;
  }
  // Datasets close first; a closing dataset lets go of the database.
  for (std::vector<TDBDataSet*> users = dataSets_; TDBDataSet* user : users) {
    // The loop walks a copy, because a closing dataset may call RemoveDataSet and change dataSets_
    // under it.
    user->Close();
    user->DatabaseGone(this);
  }
  dataSets_.clear();
  ADSHANDLE handle = handle_;
  // Cleared before the disconnect, so Connected already answers false while the engine lets go.
  handle_ = 0;
  AdsDisconnect(handle);
}

void TDatabase::AddDataSet(TDBDataSet* dataSet) {
  // A dataset is held once however often it is added, so a single removal is enough.
  if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end()) dataSets_.push_back(dataSet);
}

void TDatabase::RemoveDataSet(TDBDataSet* dataSet) { std::erase(dataSets_, dataSet); }

// Temporary databases are passed over, and of several with the same name the one created first is
// answered.
TDatabase* TDatabase::FindDatabase(const String& name) {
  for (TDatabase* database : LiveDatabases())
    if (!database->temporary_ && SameText(database->databaseName_, name)) return database;
  return nullptr;
}
