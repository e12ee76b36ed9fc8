// TKeyBuffers: the key buffers of a dataset over an engine index, and which of them the fields
// write while the dataset is in dsSetKey. A buffer is a record image in which key values are set
// through the fields, with per engine field the characters given (or KeyFieldNotGiven); there is
// one per purpose: the look-up key, the range asked for, the range in force, and the copy of the
// buffer being edited that Cancel puts back.
#pragma once

#include <functional>
#include <vector>

#include "platform/dbtables/EngineKeys.h"

struct TKeyBuffer {
  bool modified = false;
  Integer fieldCount = 0;  // the key fields given, counted when an edit is posted
  std::vector<Byte> image;
  std::vector<UNSIGNED16> given;
  bool operator==(const TKeyBuffer&) const = default;
};

class TKeyBuffers {
 public:
  enum Index { kiLookup, kiRangeStart, kiRangeEnd, kiCurRangeStart, kiCurRangeEnd, kiSave, KeyBufferCount };
  // Empties a buffer for the dataset: nothing given, the image its cursor's null record.
  using Clearer = std::function<void(TKeyBuffer&)>;

  // Empties `buffer` to `imageSize` bytes of the cursor's null record and `fieldCount` fields not
  // given; answers the engine's result.
  static UNSIGNED32 Clear(TKeyBuffer& buffer, ADSHANDLE cursor, Integer imageSize, Integer fieldCount);

  bool Allocated() const { return !buffers_.empty(); }
  // Every buffer made and emptied, the look-up key the current one.
  void Allocate(const Clearer& clear);
  void Free() { buffers_.clear(); }

  TKeyBuffer& operator[](Index index) { return buffers_[static_cast<std::size_t>(index)]; }
  const TKeyBuffer& operator[](Index index) const { return buffers_[static_cast<std::size_t>(index)]; }
  Index Current() const { return current_; }
  void SetCurrent(Index index) { current_ = index; }
  // The buffer the fields write in dsSetKey.
  TKeyBuffer& Edited() { return (*this)[current_]; }
  const TKeyBuffer& Edited() const { return (*this)[current_]; }

  // Editing starts on a buffer, which becomes the current one: a copy is kept for Cancel, and
  // with `clear` it starts empty.
  TKeyBuffer& BeginEdit(Index index, bool clear, const Clearer& clearer);
  // The edit posted: the buffer keeps whether it was modified and counts the fields given; the
  // look-up key is current again.
  void PostEdit(bool modified);
  // The edit cancelled: the buffer as it was when editing began; the look-up key is current again.
  void CancelEdit();
  // Fills a buffer anew in one go: emptied, then `write` sets its key fields while it is the edited
  // one, and it is marked modified. On a failure (a value that does not convert) the buffer is as
  // it was before: a bad key loses neither the key nor the range asked for before it. Either way
  // the edited buffer is the one it was.
  TKeyBuffer& Fill(Index index, const Clearer& clearer, const std::function<void()>& write);

 private:
  std::vector<TKeyBuffer> buffers_;
  Index current_ = kiLookup;
};
