// Handle table and output conventions.
#include "platform/engine/Engine.h"

#include <cstring>

Engine& Engine::Instance() {
  static Engine engine;
  return engine;
}

ADSHANDLE Engine::NewHandle() {
  ADSHANDLE h = next_++;
  if (next_ >= 0x7FFFFFFF) ThrowEngineError(AE_STORAGE, "The engine has run out of handles.");
  return h;
}

ConnectionObject& Engine::ConnectionOf(ADSHANDLE handle) {
  auto it = connections.find(handle);
  if (it == connections.end()) ThrowEngineError(AE_INVALID_CONNECTION_HANDLE);
  return it->second;
}

CursorTarget Engine::CursorOnly(ADSHANDLE handle) {
  auto it = cursors.find(handle);
  if (it == cursors.end()) ThrowEngineError(AE_INVALID_HANDLE, "Handle " + std::to_string(handle) + " is not an open table.");
  return {it->second.get(), it->second->cursor.get(), nullptr};
}

CursorTarget Engine::IndexOnly(ADSHANDLE handle) {
  auto it = indexes.find(handle);
  if (it == indexes.end()) ThrowEngineError(AE_INVALID_HANDLE, "Handle " + std::to_string(handle) + " is not an index.");
  CursorTarget target = CursorOnly(it->second.cursor);
  target.order = &target.cursor->Orders()[static_cast<std::size_t>(it->second.order)];
  return target;
}

CursorTarget Engine::Target(ADSHANDLE handle) {
  if (indexes.count(handle)) return IndexOnly(handle);
  return CursorOnly(handle);
}

void Engine::CloseCursor(ADSHANDLE handle) {
  auto it = cursors.find(handle);
  if (it == cursors.end()) ThrowEngineError(AE_INVALID_HANDLE);
  for (IndexOrder& order : it->second->cursor->Orders()) indexes.erase(order.handle);
  auto conn = connections.find(it->second->connection);
  if (conn != connections.end()) std::erase(conn->second.cursors, handle);
  TableShare& share = it->second->cursor->File().Share();
  --share.opens;
  if (it->second->cursor->Exclusive()) share.exclusive = false;
  cursors.erase(it);
}

void RequireOut(const void* pointer) {
  if (pointer == nullptr) ThrowEngineError(AE_INVALID_ARGUMENT, "An output argument is missing.");
}

void PutText(const std::string& text, char* buffer, UNSIGNED16* len) {
  RequireOut(len);
  if (buffer == nullptr || *len < text.size() + 1) {
    *len = static_cast<UNSIGNED16>(std::min<std::size_t>(text.size(), 0xFFFF));
    ThrowEngineError(AE_INSUFFICIENT_BUFFER, "Needed " + std::to_string(text.size() + 1) + " bytes.");
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  *len = static_cast<UNSIGNED16>(text.size());
}

void PutBytes(const std::string& bytes, UNSIGNED8* buffer, UNSIGNED32* len) {
  RequireOut(len);
  if (buffer == nullptr || *len < bytes.size()) {
    *len = static_cast<UNSIGNED32>(bytes.size());
    ThrowEngineError(AE_INSUFFICIENT_BUFFER, "Needed " + std::to_string(bytes.size()) + " bytes.");
  }
  std::memcpy(buffer, bytes.data(), bytes.size());
  *len = static_cast<UNSIGNED32>(bytes.size());
}
