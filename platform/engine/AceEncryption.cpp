// Call interface: table encryption with the table password.
#include "platform/engine/Engine.h"

// Manages a table's password and its encryption. AdsEnableEncryption leaves the password on the
// table object, and AdsEncryptTable takes it from there, so the two must be called in that order.
// Encrypting and decrypting both refuse objects that are not plain tables, and neither runs while
// the connection has an active transaction.
UNSIGNED32 AdsEnableEncryption(ADSHANDLE table, const char* password) {
  return EngineCall(__func__, [&] {
    CursorTarget t = Engine::Instance().CursorOnly(table);
    // A null password becomes an empty one, which AdsEncryptTable later treats as no password
    // given.
    const std::string given = password ? password : "";
    // A plain table keeps the password for AdsEncryptTable and changes nothing.
    if (t.cursor->Encrypted()) t.cursor->GivePassword(given);
    // Stored only after GivePassword has returned, so a password it rejects with an error does not
    // replace the earlier one.
    t.object->password = given;
  });
}

UNSIGNED32 AdsDisableEncryption(ADSHANDLE table) {
  return EngineCall(__func__, [&] {
    CursorTarget t = Engine::Instance().CursorOnly(table);
    t.cursor->HideRows();
    // With the password cleared, AdsEncryptTable fails until AdsEnableEncryption is called again.
    t.object->password.clear();
  });
}

UNSIGNED32 AdsIsTableEncrypted(ADSHANDLE table, UNSIGNED16* encrypted) {
  return EngineCall(__func__, [&] {
    RequireOut(encrypted);
    *encrypted = Engine::Target(table).cursor->Encrypted() ? 1 : 0;
  });
}

UNSIGNED32 AdsEncryptTable(ADSHANDLE table) {
  return EngineCall(__func__, [&] {
    CursorTarget t = Engine::Instance().CursorOnly(table);
    if (t.object->kind != ADS_TABLE) RaiseEngineError(AE_STATIC_CURSOR);
    if (t.object->password.empty())
      RaiseEngineError(AE_PASSWORD_REQUIRED, "Give the password with AdsEnableEncryption first.");
    if (Engine::Instance().ConnectionOf(t.object->connection).transaction.active)
      RaiseEngineError(AE_TRANSACTION, "A table cannot be encrypted inside a transaction.");
    t.cursor->EncryptTable(t.object->password);
  });
}

UNSIGNED32 AdsDecryptTable(ADSHANDLE table) {
  return EngineCall(__func__, [&] {
    CursorTarget t = Engine::Instance().CursorOnly(table);
    if (t.object->kind != ADS_TABLE) RaiseEngineError(AE_STATIC_CURSOR);
    if (Engine::Instance().ConnectionOf(t.object->connection).transaction.active)
      RaiseEngineError(AE_TRANSACTION, "A table cannot be decrypted inside a transaction.");
    t.cursor->DecryptTable();
  });
}
