/*
 * Sorts a caught error by its dynamic type and engine code, and turns a storage failure into one
 * message for the user. The error must arrive by reference, since a copy sliced to std::exception
 * would match neither type.
 */
#include "app/base/StorageFailure.h"

#include "adsdb/AdsError.h"
#include "platform/engine/Ace.h"
#include "platform/runtime/Exceptions.h"

bool IsStorageFailure(const std::exception& error) {
  // A connection's call (a commit, above all) that failed: its transaction is gone either way.
  if (dynamic_cast<const AdsError*>(&error)) return true;
  const auto* engine = dynamic_cast<const EADSDatabaseError*>(&error);
  if (!engine) return false;
  switch (engine->ACEErrorCode()) {
    case AE_STORAGE:
    case AE_TABLE_DAMAGED:
    case AE_READ_ONLY:
    case AE_ACCESS_DENIED:
    case AE_TRANSACTION:
      return true;
    // Other engine codes count as not the storage's, so RaiseIfStorageFailed returns and the
    // caller decides.
    default:
      return false;
  }
}

void RaiseIfStorageFailed(const std::exception& error, const String& done) {
  if (!IsStorageFailure(error)) return;
  String message = error.what();
  while (!message.empty() && (message.back() == ' ' || message.back() == '.')) message.pop_back();
  // The message's own trailing dots are gone by now, so "Disk full." with "imported" reads "Disk
  // full. Nothing was imported."
  throw Exception(message + ". Nothing was " + done + ".");
}
