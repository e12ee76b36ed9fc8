#include "adsdb/AdsTable.h"

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsError.h"
#include "platform/runtime/Strings.h"

namespace {

constexpr UNSIGNED16 CompatibleLocking = 0;
constexpr UNSIGNED16 ProprietaryLocking = 1;
constexpr UNSIGNED16 CheckRights = 1;
constexpr UNSIGNED16 IgnoreRights = 2;

}  // namespace

TAdsTable::TAdsTable(TComponent* AOwner) : TAdsExtendedTable(AOwner) {}

TAdsTable::~TAdsTable() {
  try {
    CloseOnDestroy();
  } catch (const std::exception&) {
  }
  if (privateConnection_) AdsDisconnect(privateConnection_);
}

ADSHANDLE TAdsTable::ConnectionHandle() const {
  if (AdsConnection()) return AdsConnection()->GetConnectionHandle();
  return privateConnection_;
}

ADSHANDLE TAdsTable::ResolveConnection() {
  TAdsConnection* connection = AdsConnection();
  if (!connection && !DatabaseName().empty()) {
    for (TAdsConnection* candidate : TAdsConnection::LiveConnections())
      if (SameText(candidate->Name(), DatabaseName())) connection = candidate;
  }
  if (connection) {
    if (!connection->IsConnected()) connection->Connect();
    return connection->GetConnectionHandle();
  }
  // A folder of its own: the engine's refusal is the engine's text, with no dataset prefix.
  if (!privateConnection_) {
    ADSHANDLE handle = 0;
    CheckAceResult(nullptr, AdsConnect60(DatabaseName().c_str(), ADS_LOCAL_SERVER, "", "", 0, &handle));
    privateConnection_ = handle;
  }
  return privateConnection_;
}

ADSHANDLE TAdsTable::CreateHandle() {
  ADSHANDLE connection = ResolveConnection();
  TAdsTableOptions* options = AdsTableOptions();
  UNSIGNED32 openOptions = (Exclusive() ? ADS_EXCLUSIVE : 0) | (ReadOnly() ? ADS_READONLY : 0);
  ADSHANDLE table = 0;
  CheckAceResult(this, AdsOpenTable(connection, TableName().c_str(), nullptr, EngineTableType(),
                                    options->AdsCharType() == OEM ? ADS_OEM : ADS_ANSI,
                                    options->AdsLockType() == Proprietary ? ProprietaryLocking : CompatibleLocking,
                                    options->AdsRightsCheck() ? CheckRights : IgnoreRights, openOptions, &table));
  return table;
}

void TAdsTable::InternalClose() { TAdsExtendedTable::InternalClose(); }

Integer TAdsTable::GetLastAutoInc() {
  UNSIGNED32 value = 0;
  CheckAceResult(this, AdsGetLastAutoinc(GetCursorHandle(), &value));
  return static_cast<Integer>(value);
}
