#include "app/base/TableHeldByAnotherUser.h"

#include "adsdb/AdsError.h"
#include "platform/engine/Ace.h"
#include "platform/runtime/Exceptions.h"

void RaiseIfHeldByAnotherUser(const std::exception& error, const String& table, const String& done) {
  const auto* engine = dynamic_cast<const EADSDatabaseError*>(&error);
  if (!engine || (engine->ACEErrorCode() != AE_TABLE_IN_USE && engine->ACEErrorCode() != AE_TABLE_LOCKED)) return;
  throw Exception("The table " + (engine->TableName().empty() ? table : engine->TableName()) +
                  " is in use by another user. Nothing was " + done + "; try again when that user is done");
}
