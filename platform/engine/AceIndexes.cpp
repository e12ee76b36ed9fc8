// Call interface: index descriptions, raw keys, seeks and scopes.
#include "platform/engine/Engine.h"
#include "platform/engine/EngineText.h"

#include <filesystem>

namespace {

CursorTarget Index(ADSHANDLE h) { return Engine::Instance().IndexOnly(h); }

std::string KeyArgument(const IndexOrder& order, const UNSIGNED8* key, UNSIGNED16 len, UNSIGNED16 keyType) {
  if (key == nullptr && len > 0) ThrowEngineError(AE_INVALID_ARGUMENT, "No key was given.");
  std::string bytes = key ? std::string(reinterpret_cast<const char*>(key), len) : std::string();
  if (keyType == ADS_STRINGKEY) return order.KeyFromText(bytes);
  if (keyType != ADS_RAWKEY) ThrowEngineError(AE_INVALID_ARGUMENT, "Key type " + std::to_string(keyType) + ".");
  if (bytes.size() > order.Def().keyLength)
    ThrowEngineError(AE_KEY_TOO_LONG, "The key has " + std::to_string(bytes.size()) + " bytes; index \"" +
                                          order.Def().name + "\" has " + std::to_string(order.Def().keyLength) + ".");
  return bytes;
}

}  // namespace

UNSIGNED32 AdsGetAllIndexes(ADSHANDLE table, ADSHANDLE* indexes, UNSIGNED16* count) {
  return EngineCall(__func__, [&] {
    RequireOut(count);
    auto& orders = Engine::Instance().CursorOnly(table).cursor->Orders();
    UNSIGNED16 n = 0;
    for (const IndexOrder& order : orders) {
      if (n >= *count || indexes == nullptr) break;
      indexes[n++] = order.handle;
    }
    *count = n;
  });
}

UNSIGNED32 AdsGetIndexHandle(ADSHANDLE table, const char* name, ADSHANDLE* index) {
  return EngineCall(__func__, [&] {
    RequireOut(index);
    *index = 0;
    auto t = Engine::Instance().CursorOnly(table);
    int i = name ? t.cursor->Schema().FindIndex(name) : -1;
    if (i < 0) ThrowEngineError(AE_INDEX_NOT_FOUND, "\"" + std::string(name ? name : "") + "\".");
    *index = t.cursor->Orders()[static_cast<std::size_t>(i)].handle;
  });
}

UNSIGNED32 AdsGetIndexName(ADSHANDLE index, char* name, UNSIGNED16* len) {
  return EngineCall(__func__, [&] { PutText(Index(index).order->Def().name, name, len); });
}

UNSIGNED32 AdsGetIndexExpr(ADSHANDLE index, char* expression, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    auto t = Index(index);
    std::string text;
    for (int field : t.order->Def().segments)
      text += (text.empty() ? "" : ";") + t.cursor->Schema().Fields()[static_cast<std::size_t>(field)].name;
    PutText(text, expression, len);
  });
}

UNSIGNED32 AdsGetIndexFilename(ADSHANDLE index, UNSIGNED16, char* name, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    auto t = Index(index);
    // Indexes live inside the table file; this name only lets callers match them to their table.
    PutText(std::filesystem::path(t.cursor->File().Path()).stem().string() + ".adi", name, len);
  });
}

UNSIGNED32 AdsOpenIndex(ADSHANDLE table, const char*, ADSHANDLE*, UNSIGNED16*) {
  return EngineCall(__func__, [&] {
    Engine::Instance().CursorOnly(table);
    ThrowEngineError(AE_NOT_SUPPORTED, "Separate index files are not supported; indexes are part of the table.");
  });
}

UNSIGNED32 AdsCloseIndex(ADSHANDLE index) {
  return EngineCall(__func__, [&] {
    Index(index);
    ThrowEngineError(AE_NOT_SUPPORTED, "Indexes are part of the table and close with it.");
  });
}

UNSIGNED32 AdsGetNumSegments(ADSHANDLE index, UNSIGNED16* count) {
  return EngineCall(__func__, [&] {
    RequireOut(count);
    *count = static_cast<UNSIGNED16>(Index(index).order->Def().segments.size());
  });
}

UNSIGNED32 AdsGetSegmentFieldname(ADSHANDLE index, UNSIGNED16 segment, char* name, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    auto t = Index(index);
    const auto& segments = t.order->Def().segments;
    if (segment >= segments.size()) ThrowEngineError(AE_INVALID_ARGUMENT, "Segment " + std::to_string(segment) + ".");
    PutText(t.cursor->Schema().Fields()[static_cast<std::size_t>(segments[segment])].name, name, len);
  });
}

UNSIGNED32 AdsIsIndexDescending(ADSHANDLE index, UNSIGNED16* descending) {
  return EngineCall(__func__, [&] {
    RequireOut(descending);
    *descending = Index(index).order->Def().descending;
  });
}

UNSIGNED32 AdsIsIndexUnique(ADSHANDLE index, UNSIGNED16* unique) {
  return EngineCall(__func__, [&] {
    RequireOut(unique);
    *unique = Index(index).order->Def().unique;
  });
}

UNSIGNED32 AdsIsIndexCustom(ADSHANDLE index, UNSIGNED16* custom) {
  return EngineCall(__func__, [&] {
    RequireOut(custom);
    Index(index);
    *custom = 0;
  });
}

UNSIGNED32 AdsGetIndexFlags(ADSHANDLE index, UNSIGNED32* flags) {
  return EngineCall(__func__, [&] {
    RequireOut(flags);
    Index(index);
    *flags = 0;
  });
}

UNSIGNED32 AdsGetIndexCondition(ADSHANDLE index, char* condition, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    Index(index);
    PutText("", condition, len);
  });
}

UNSIGNED32 AdsGetIndexPageSize(ADSHANDLE index, UNSIGNED32* size) {
  return EngineCall(__func__, [&] {
    RequireOut(size);
    Index(index);
    *size = 512;
  });
}

UNSIGNED32 AdsGetKeyLength(ADSHANDLE index, UNSIGNED16* length) {
  return EngineCall(__func__, [&] {
    RequireOut(length);
    *length = static_cast<UNSIGNED16>(Index(index).order->Def().keyLength);
  });
}

UNSIGNED32 AdsInitRawKey(ADSHANDLE index) {
  return EngineCall(__func__, [&] { Index(index).order->InitRawKey(); });
}

UNSIGNED32 AdsBuildRawKey(ADSHANDLE index, UNSIGNED8* key, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    RequireOut(len);
    auto t = Index(index);
    if (!t.order->Building()) ThrowEngineError(AE_INVALID_ARGUMENT, "No key is being built on this index.");
    std::string bytes = t.order->BuildRawKey();
    UNSIGNED32 size = *len;
    PutBytes(bytes, key, &size);
    *len = static_cast<UNSIGNED16>(size);
  });
}

UNSIGNED32 AdsSeek(ADSHANDLE index, const UNSIGNED8* key, UNSIGNED16 len, UNSIGNED16 keyType, UNSIGNED16 seekType,
                   UNSIGNED16* found) {
  return EngineCall(__func__, [&] {
    auto t = Index(index);
    std::string bytes = KeyArgument(*t.order, key, len, keyType);
    bool hit = t.cursor->Seek(t.order, bytes, seekType != ADS_HARDSEEK);
    if (found) *found = hit;
  });
}

UNSIGNED32 AdsSetScope(ADSHANDLE index, UNSIGNED16 which, const UNSIGNED8* key, UNSIGNED16 len, UNSIGNED16 keyType) {
  return EngineCall(__func__, [&] {
    auto t = Index(index);
    if (which != ADS_TOP && which != ADS_BOTTOM) ThrowEngineError(AE_INVALID_ARGUMENT, "Scope " + std::to_string(which) + ".");
    std::string bytes = KeyArgument(*t.order, key, len, keyType);
    (which == ADS_TOP ? t.order->scopeTop : t.order->scopeBottom) = bytes;
    t.cursor->ScopesChanged();
  });
}

UNSIGNED32 AdsGetScope(ADSHANDLE index, UNSIGNED16 which, UNSIGNED8* key, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    RequireOut(len);
    auto t = Index(index);
    const auto& scope = which == ADS_TOP ? t.order->scopeTop : t.order->scopeBottom;
    if (!scope || (which != ADS_TOP && which != ADS_BOTTOM)) ThrowEngineError(AE_NO_SCOPE);
    UNSIGNED32 size = *len;
    PutBytes(*scope, key, &size);
    *len = static_cast<UNSIGNED16>(size);
  });
}

UNSIGNED32 AdsClearScope(ADSHANDLE index, UNSIGNED16 which) {
  return EngineCall(__func__, [&] {
    auto t = Index(index);
    auto& scope = which == ADS_TOP ? t.order->scopeTop : t.order->scopeBottom;
    if (!scope || (which != ADS_TOP && which != ADS_BOTTOM)) ThrowEngineError(AE_NO_SCOPE);
    scope.reset();
    t.cursor->ScopesChanged();
  });
}

UNSIGNED32 AdsClearAllScopes(ADSHANDLE table) {
  return EngineCall(__func__, [&] {
    auto t = Engine::Instance().Target(table);
    for (IndexOrder& order : t.cursor->Orders()) {
      order.scopeTop.reset();
      order.scopeBottom.reset();
    }
    t.cursor->ScopesChanged();
  });
}
