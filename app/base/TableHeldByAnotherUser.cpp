#include "app/base/TableHeldByAnotherUser.h"

#include "adsdb/AdsError.h"
#include "platform/engine/Ace.h"
#include "platform/runtime/Exceptions.h"

namespace {

// The file the engine's message names between its first quotes, as " (\"<file>\")"; else empty.
String FileOf(const String& message) {
  const String::size_type open = message.find('"');
  const String::size_type close = open == String::npos ? String::npos : message.find('"', open + 1);
  return close == String::npos ? String() : " (" + message.substr(open, close - open + 1) + ")";
}

// Who the engine's message says holds the table ("user ann (process 4711)"), or "another user".
String HolderOf(const String& message) {
  static const String held = "Held by ";
  const String::size_type at = message.find(held);
  if (at == String::npos) return "another user";
  String holder = message.substr(at + held.size());
  while (!holder.empty() && (holder.back() == '.' || holder.back() == ' ')) holder.pop_back();
  return holder.empty() ? String("another user") : holder;
}

}  // namespace

void RaiseIfHeldByAnotherUser(const std::exception& error, const String& table, const String& done) {
  const auto* engine = dynamic_cast<const EADSDatabaseError*>(&error);
  if (!engine || (engine->ACEErrorCode() != AE_TABLE_IN_USE && engine->ACEErrorCode() != AE_TABLE_LOCKED)) return;
  const String message = error.what();
  throw Exception("The table " + (engine->TableName().empty() ? table : engine->TableName()) + FileOf(message) +
                  " is in use by " + HolderOf(message) + ". Nothing was " + done + "; try again when that user is done");
}
