/*
 * Keeps the key buffers of a dataset and switches which one the fields write to. An edit goes from
 * BeginEdit to either PostEdit or CancelEdit, with the save slot holding the former contents; Fill
 * does the whole change in one call.
 */
#include "platform/dbtables/KeyBuffers.h"

UNSIGNED32 TKeyBuffers::Clear(TKeyBuffer& buffer, ADSHANDLE cursor, Integer imageSize, Integer fieldCount) {
  buffer.modified = false;
  buffer.fieldCount = 0;
  buffer.image.assign(static_cast<std::size_t>(imageSize), 0);
  buffer.given.assign(static_cast<std::size_t>(fieldCount), KeyFieldNotGiven);
  return AdsGetNullRecord(cursor, buffer.image.data(), static_cast<UNSIGNED32>(buffer.image.size()));
}

void TKeyBuffers::Allocate(const Clearer& clear) {
  buffers_.assign(KeyBufferCount, TKeyBuffer());
  for (TKeyBuffer& buffer : buffers_) clear(buffer);
  current_ = kiLookup;
}

TKeyBuffer& TKeyBuffers::BeginEdit(Index index, bool clear, const Clearer& clearer) {
  // The reference stays valid while the clearer runs, as long as that does not allocate or free
  // the buffers.
  TKeyBuffer& buffer = (*this)[index];
  // A buffer never filled has no image yet: it starts empty either way.
  if (buffer.image.empty()) clearer(buffer);
  (*this)[kiSave] = buffer;
  if (clear) clearer(buffer);
  current_ = index;
  return buffer;
}

void TKeyBuffers::PostEdit(bool modified) {
  TKeyBuffer& buffer = Edited();
  buffer.modified = modified;
  Integer given = 0;
  for (UNSIGNED16 g : buffer.given) given += g != KeyFieldNotGiven ? 1 : 0;
  buffer.fieldCount = given;
  current_ = kiLookup;
}

void TKeyBuffers::CancelEdit() {
  Edited() = (*this)[kiSave];
  current_ = kiLookup;
}

TKeyBuffer& TKeyBuffers::Fill(Index index, const Clearer& clearer, const std::function<void()>& write) {
  TKeyBuffer& buffer = (*this)[index];
  // The copy is local rather than in the save slot, so a fill does not overwrite what CancelEdit
  // would restore.
  const TKeyBuffer saved = buffer;
  const Index savedCurrent = current_;
  try {
    current_ = index;
    clearer(buffer);
    write();
    buffer.modified = true;
  } catch (...) {
    buffer = saved;
    current_ = savedCurrent;
    throw;
  }
  current_ = savedCurrent;
  return buffer;
}
