// Engine failures and the per-thread last error.
#include "platform/engine/EngineError.h"

#include "platform/engine/FolderVfs.h"

#include <map>

namespace {

// Turns engine failure codes into exceptions with readable text, and keeps the latest recorded
// failure of a thread for later queries. RaiseEngineError builds the text from the catalogue and
// throws, but records nothing; whoever catches the exception passes its code and text to
// RecordEngineError. LastEngineError then reads them back on the same thread. The slot is
// thread-local, so it needs no lock and a failure recorded on one thread is invisible to another.
struct LastError {
  // Stays 0, with an empty text, until the thread records its first failure.
  UNSIGNED32 code = 0;
  std::string text;
};

thread_local LastError lastError;

// The map is a function-local static: it is built on first use, under the language's guarantee of
// one initialisation even when threads race, so it also works for calls made during static
// construction elsewhere.
const std::map<UNSIGNED32, const char*>& Catalogue() {
  static const std::map<UNSIGNED32, const char*> texts = {
      {AE_INSUFFICIENT_BUFFER, "The buffer given is too small for the result."},
      {AE_NOT_SUPPORTED_FOR_INDEX, "The operation is not supported for this index."},
      {AE_INVALID_RECORD_NUMBER, "The record number or bookmark does not exist."},
      {AE_INVALID_CONNECTION_HANDLE, "The connection handle is not valid."},
      {AE_NO_FILTER, "No filter is set."},
      {AE_NO_SCOPE, "No scope is set."},
      {AE_NO_POSITION, "The cursor has no key position."},
      {AE_NO_TABLE_FOUND, "No matching table was found."},
      {AE_STATIC_CURSOR, "The cursor is a read-only result and cannot be changed or locked."},
      {AE_NO_CURRENT_RECORD, "There is no current record."},
      {AE_INVALID_HANDLE, "The handle is not valid."},
      {AE_NO_ROW_COUNT, "The statement has no count of changed rows."},
      {AE_COLUMN_VALUE, "The value does not fit the column."},
      {AE_COLUMN_NOT_FOUND, "The column was not found."},
      {AE_COLUMN_TYPE, "The value has the wrong type for the column."},
      {AE_PATH_NOT_FOUND, "The path was not found."},
      {AE_TABLE_NOT_FOUND, "The table was not found."},
      {AE_NOT_ENGINE_TABLE, "The file is not a table of this database engine."},
      {AE_TABLE_IN_USE, "The table is in use."},
      {AE_RECORD_LOCKED, "The record is locked by another user."},
      {AE_DUPLICATE_KEY, "The key already exists in a unique index."},
      {AE_PASSWORD_REQUIRED, "The table is encrypted and needs its password."},
      {AE_WRONG_PASSWORD, "The table password is wrong."},
      {AE_EXCLUSIVE_REQUIRED, "The operation needs the table opened exclusively."},
      {AE_NOT_SUPPORTED, "The operation is not supported."},
      {AE_TRANSACTION, "Transaction error."},
      {AE_EXPRESSION, "The expression is not valid."},
      {AE_INVALID_ARGUMENT, "An argument is not valid."},
      {AE_KEY_TOO_LONG, "The key is longer than the index key."},
      {AE_STORAGE, "The table file could not be read or written."},
      {AE_INDEX_NOT_FOUND, "The index was not found."},
      {AE_TABLE_EXISTS, "The table already exists."},
      {AE_READ_ONLY, "The table is open read-only."},
      {AE_LOGIN_FAILED, "The user name or password is not valid."},
      {AE_NOT_A_DICTIONARY, "The connection is not to a data dictionary."},
      {AE_INDEX_FILE_NOT_FOUND, "The index file was not found."},
      {AE_NOT_INDEX_FILE, "The file is not an index file of this table."},
      {AE_INDEX_ALREADY_OPEN, "The index is already open on this table."},
      {AE_ACCESS_DENIED, "Access to the file or folder was denied."},
      {AE_TABLE_LOCKED, "The table is locked by another user."},
      {AE_TABLE_DAMAGED, "The table is damaged."},
      {AE_TABLE_NOT_IN_DICTIONARY, "The table is not in the data dictionary."},
      {AE_NO_MORE_DICTIONARY_OBJECTS, "No more objects were found in the data dictionary."},
      {AE_DICTIONARY_PROPERTY_NOT_SET, "The property is not set in the data dictionary."},
      {AE_SQL_ERROR, "SQL error."},
  };
  return texts;
}

// The database layer recognises one code by its digits in message texts; a message that quotes
// data must never produce them by accident, so a soft hyphen breaks such a run.
std::string GuardDigits(const std::string& text) {
  std::string guarded;
  guarded.reserve(text.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    guarded += text[k];
    // Looks back one digit and ahead two from a '2', so "7209" becomes "72", the byte AD, then
    // "09". At the end of the text, compare starts at size(), which is allowed and simply does not
    // match.
    if (text[k] == '2' && k > 0 && text[k - 1] == '7' && text.compare(k + 1, 2, "09") == 0) guarded += '\xAD';
  }
  return guarded;
}

}  // namespace

std::string EngineErrorCatalogue(UNSIGNED32 code) {
  auto it = Catalogue().find(code);
  // An unknown code gives an empty string rather than an error, and both branches of
  // RaiseEngineError test for that before joining texts.
  return it == Catalogue().end() ? std::string() : std::string(it->second);
}

void RaiseEngineError(UNSIGNED32 code, const std::string& detail) {
  // What the file system layer refused is the cause of whatever failure SQLite reported for it.
  std::string refusal;
  // A nonzero refusal takes over completely: the caller's code is replaced and its detail is not
  // used.
  if (const UNSIGNED32 refused = foldervfs::TakeRefusal(refusal)) {
    code = refused;
    std::string text = EngineErrorCatalogue(code);
    // For a code outside the catalogue the refusal text stands alone, without a leading blank.
    throw EngineError(code, text.empty() ? refusal : text + " " + refusal);
  }
  std::string text = EngineErrorCatalogue(code);
  // The detail follows the catalogue sentence: AE_EXPRESSION with detail "Position 5" gives "The
  // expression is not valid. Position 5".
  if (!detail.empty()) text = text.empty() ? detail : text + " " + detail;
  throw EngineError(code, text);
}

UNSIGNED32 RecordEngineError(UNSIGNED32 code, const std::string& text) {
  lastError.code = code;
  // Digits are guarded here and not when throwing, so the exception's own Text() keeps the
  // original characters while LastEngineError answers the guarded ones.
  lastError.text = GuardDigits(text);
  return code;
}

// Reading does not clear the slot; a second call gives the same failure until another one is
// recorded.
void LastEngineError(UNSIGNED32& code, std::string& text) {
  code = lastError.code;
  text = lastError.text;
}
