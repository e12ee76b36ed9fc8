// Call interface: navigation, position, bookmarks, record images and counts.
#include "platform/engine/Engine.h"

#include <cstring>

namespace {
// Moves cursors and reports where they stand, by record number, bookmark or relative key position.
// A handle resolves to a cursor and an order, and the order goes along to those cursor calls that
// depend on sequence, such as skipping and counting. Several of the reading calls give
// EngineQuickCall a short lambda that either answers at once or returns false, and a full body
// with checks and error reports. Both must give the same answer, so they have to be changed
// together. Bookmarks are record numbers, held either in a handle-sized value or in four bytes.
CursorTarget NavigationTarget(ADSHANDLE h) { return Engine::Target(h); }
}  // namespace

UNSIGNED32 AdsGotoTop(ADSHANDLE handle) {
  return EngineCall(__func__, [&] {
    auto t = NavigationTarget(handle);
    t.cursor->GotoTop(t.order);
  });
}

UNSIGNED32 AdsGotoBottom(ADSHANDLE handle) {
  return EngineCall(__func__, [&] {
    auto t = NavigationTarget(handle);
    t.cursor->GotoBottom(t.order);
  });
}

UNSIGNED32 AdsSkip(ADSHANDLE handle, SIGNED32 rows) {
  return EngineCall(__func__, [&] {
    auto t = NavigationTarget(handle);
    t.cursor->Skip(t.order, rows);
  });
}

UNSIGNED32 AdsAtEOF(ADSHANDLE handle, UNSIGNED16* eof) {
  // The comma expression stores the state and then yields true: the lambda's result says whether
  // it answered, not whether the cursor is at the end. A null pointer yields false, so that
  // RequireOut in the full body deals with it.
  const auto quick = [&](const CursorTarget& t) { return eof != nullptr && (*eof = t.cursor->AtEOF(), true); };
  return EngineQuickCall(__func__, handle, quick, [&] {
    RequireOut(eof);
    *eof = NavigationTarget(handle).cursor->AtEOF();
  });
}

UNSIGNED32 AdsAtBOF(ADSHANDLE handle, UNSIGNED16* bof) {
  const auto quick = [&](const CursorTarget& t) { return bof != nullptr && (*bof = t.cursor->AtBOF(), true); };
  return EngineQuickCall(__func__, handle, quick, [&] {
    RequireOut(bof);
    *bof = NavigationTarget(handle).cursor->AtBOF();
  });
}

UNSIGNED32 EngineGetWriteStamp(ADSHANDLE handle, std::uint64_t* stamp) {
  const auto quick = [&](const CursorTarget& t) {
    // The tests run from left to right and the stamp is stored only after all have passed. A
    // cursor over Rows, or a file whose stamp is not trusted, is left to the full body.
    return stamp != nullptr && t.cursor->Rows() == nullptr && t.cursor->File().WriteStampTrusted() &&
           (*stamp = t.cursor->File().WriteStamp(), true);
  };
  return EngineQuickCall(__func__, handle, quick, [&] {
    RequireOut(stamp);
    Cursor& cursor = *NavigationTarget(handle).cursor;
    // Such a cursor takes its stamp from the rows, and no table file is consulted.
    if (TableRows* rows = cursor.Rows()) {
      *stamp = rows->ReadWriteStamp();
      return;
    }
    const TableFile& file = cursor.File();
    // Tested again because the quick path only declines. Raising here keeps the caller from
    // relying on a stamp that could miss the writes of other programs.
    if (!file.WriteStampTrusted())
      RaiseEngineError(AE_NOT_SUPPORTED, "The changes of other programs to \"" + file.Path() +
                                             "\" cannot be followed: the folder's lock file was replaced or cannot be read.");
    *stamp = file.WriteStamp();
  });
}

UNSIGNED32 AdsGotoRecord(ADSHANDLE handle, UNSIGNED32 recordNumber) {
  return EngineCall(__func__, [&] { NavigationTarget(handle).cursor->GotoRecord(recordNumber); });
}

// The unnamed second argument has no effect on the answer.
UNSIGNED32 AdsGetRecordNum(ADSHANDLE handle, UNSIGNED16, UNSIGNED32* recordNumber) {
  const auto quick = [&](const CursorTarget& t) {
    return recordNumber != nullptr && (*recordNumber = t.cursor->RecordNumber(), true);
  };
  return EngineQuickCall(__func__, handle, quick, [&] {
    RequireOut(recordNumber);
    *recordNumber = NavigationTarget(handle).cursor->RecordNumber();
  });
}

UNSIGNED32 AdsGetRecordCount(ADSHANDLE handle, UNSIGNED16 option, UNSIGNED32* count) {
  return EngineCall(__func__, [&] {
    RequireOut(count);
    // A statement handle is accepted as well and gives the rows it affected. It is tried first,
    // because the code below needs a cursor. A statement without a count is an error and not a
    // count of 0.
    if (Statement* s = StatementOf(handle)) {
      if (!s->RowsAffected()) RaiseEngineError(AE_NO_ROW_COUNT);
      *count = *s->RowsAffected();
      return;
    }
    auto t = NavigationTarget(handle);
    *count = t.cursor->Count(t.order, option);
  });
}

UNSIGNED32 AdsIsRecordVisible(ADSHANDLE handle, UNSIGNED16* visible) {
  const auto quick = [&](const CursorTarget& t) {
    // The quick path can only say yes. When this test fails the record may still be visible, so
    // the call goes on to Visible, which decides.
    return visible != nullptr && t.cursor->VisibleWithoutConditions(t.order) && (*visible = 1, true);
  };
  return EngineQuickCall(__func__, handle, quick, [&] {
    RequireOut(visible);
    auto t = NavigationTarget(handle);
    *visible = t.cursor->Visible(t.order);
  });
}

UNSIGNED32 AdsIsRecordDeleted(ADSHANDLE handle, UNSIGNED16* deleted) {
  return EngineCall(__func__, [&] {
    RequireOut(deleted);
    *deleted = NavigationTarget(handle).cursor->OnGhost();
  });
}

UNSIGNED32 AdsGetRecord(ADSHANDLE handle, UNSIGNED8* buffer, UNSIGNED32* len) {
  const auto quick = [&](const CursorTarget& t) {
    const RowData* row = t.cursor->CurrentRow();
    const std::size_t size = row ? row->image.size() : 0;
    // Nothing is copied unless the whole image fits: a 200-byte image with room for 100 goes to
    // the full body, where PutBytes handles the short buffer. A missing or empty row goes there
    // too.
    if (size == 0 || buffer == nullptr || len == nullptr || *len < size) return false;
    std::memcpy(buffer, row->image.data(), size);
    *len = static_cast<UNSIGNED32>(size);
    return true;
  };
  return EngineQuickCall(__func__, handle, quick, [&] { PutBytes(NavigationTarget(handle).cursor->Row().image, buffer, len); });
}

UNSIGNED32 AdsRefreshRecord(ADSHANDLE handle) {
  return EngineCall(__func__, [&] { NavigationTarget(handle).cursor->Refresh(); });
}

// The bookmark is the plain record number, which is why AdsGotoBookmark can hand it straight to
// GotoRecord.
UNSIGNED32 AdsGetBookmark(ADSHANDLE handle, ADSHANDLE* bookmark) {
  return EngineCall(__func__, [&] {
    RequireOut(bookmark);
    *bookmark = NavigationTarget(handle).cursor->RecordNumber();
  });
}

UNSIGNED32 AdsGetBookmark60(ADSHANDLE handle, UNSIGNED8* bookmark, UNSIGNED32* len) {
  const auto quick = [&](const CursorTarget& t) {
    if (bookmark == nullptr || len == nullptr || *len < 4) return false;
    const UNSIGNED32 recno = t.cursor->RecordNumber();
    // The lowest byte goes first, whatever the machine's byte order: record 1000 is 0x03E8 and is
    // stored as E8 03 00 00. AdsGotoBookmark60 reads the bytes in this order.
    for (int i = 0; i < 4; ++i) bookmark[i] = static_cast<UNSIGNED8>((recno >> (8 * i)) & 0xFF);
    *len = 4;
    return true;
  };
  return EngineQuickCall(__func__, handle, quick, [&] {
    UNSIGNED32 recno = NavigationTarget(handle).cursor->RecordNumber();
    char bytes[4];
    // Has to produce the same four bytes as the quick path, since either may serve a call.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((recno >> (8 * i)) & 0xFF);
    PutBytes(bytes, sizeof bytes, bookmark, len);
  });
}

UNSIGNED32 AdsGotoBookmark(ADSHANDLE handle, ADSHANDLE bookmark) {
  return EngineCall(__func__, [&] { NavigationTarget(handle).cursor->GotoRecord(bookmark); });
}

UNSIGNED32 AdsGotoBookmark60(ADSHANDLE handle, const UNSIGNED8* bookmark) {
  return EngineCall(__func__, [&] {
    RequireOut(bookmark);
    // E8 03 00 00 gives 232 + 3 * 256 = 1000. The last byte is widened to unsigned first, because
    // as an int shifted by 24 it could reach the sign bit.
    UNSIGNED32 recno = bookmark[0] | (bookmark[1] << 8) | (bookmark[2] << 16) | (static_cast<UNSIGNED32>(bookmark[3]) << 24);
    NavigationTarget(handle).cursor->GotoRecord(recno);
  });
}

// The handle's order is passed along, so the same two records may compare differently through
// different indexes.
UNSIGNED32 AdsCompareBookmarks(ADSHANDLE handle, ADSHANDLE first, ADSHANDLE second, SIGNED32* result) {
  return EngineCall(__func__, [&] {
    RequireOut(result);
    auto t = NavigationTarget(handle);
    *result = t.cursor->CompareRecords(t.order, first, second);
  });
}

UNSIGNED32 AdsGetRelKeyPos(ADSHANDLE index, double* position) {
  return EngineCall(__func__, [&] {
    RequireOut(position);
    auto t = NavigationTarget(index);
    *position = t.cursor->RelativePosition(t.order);
  });
}

UNSIGNED32 AdsSetRelKeyPos(ADSHANDLE index, double position) {
  return EngineCall(__func__, [&] {
    auto t = NavigationTarget(index);
    t.cursor->SetRelativePosition(t.order, position);
  });
}

UNSIGNED32 AdsGetBookmarkLength(ADSHANDLE handle, UNSIGNED32* length) {
  return EngineCall(__func__, [&] {
    RequireOut(length);
    // Looks the handle up only to check it. The length is fixed at the 4 bytes that
    // AdsGetBookmark60 writes.
    NavigationTarget(handle);
    *length = 4;
  });
}
