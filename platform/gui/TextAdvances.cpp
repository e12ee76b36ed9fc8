#include "platform/gui/TextAdvances.h"

#include <QtCore/QHashFunctions>
#include <QtGui/QGuiApplication>
#include <algorithm>

TTextAdvances& TTextAdvances::Shared() {
  // Never destroyed: canvases may measure while static objects are being torn down.
  static auto* shared = new TTextAdvances;
  return *shared;
}

void TTextAdvances::TGeneration::Empty() {
  if (!Slots) {
    // Made on first use, at full size: blocks this large come straight from the system.
    Characters.reset(new char16_t[GenerationCharacters]);
    Slots.reset(new TSlot[SlotCount]());
  } else if (Count > 0) {
    std::fill_n(Slots.get(), SlotCount, TSlot());
  }
  Used = 0;
  Count = 0;
}

TTextAdvances::TSlot& TTextAdvances::TGeneration::Find(std::uint64_t fontId, std::uint32_t hash,
                                                      QStringView text) const {
  const auto length = static_cast<std::uint32_t>(text.size());
  for (std::size_t i = hash & (SlotCount - 1);; i = (i + 1) & (SlotCount - 1)) {
    TSlot& slot = Slots[i];
    if (slot.FontId == 0) return slot;
    if (slot.FontId == fontId && slot.Hash == hash && slot.Length == length &&
        std::equal(text.utf16(), text.utf16() + length, Characters.get() + slot.Start))
      return slot;
  }
}

void TTextAdvances::WatchFonts() {
  // Called with the lock held; the connection is made once, when there is an application.
  if (watching_ || !qGuiApp) return;
  watching_ = true;
  QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [this] { Clear(); });
}

std::uint64_t TTextAdvances::FontId(const QFont& font, int dpi) {
  std::lock_guard lock(mutex_);
  WatchFonts();
  for (std::size_t i = 0; i < fontKeys_.size(); ++i)
    if (fontKeys_[i].second == dpi && fontKeys_[i].first == font) return fontIds_[i];
  if (fontKeys_.size() >= FontsHeld) {
    fontKeys_.clear();
    fontIds_.clear();
  }
  fontKeys_.emplace_back(font, dpi);
  fontIds_.push_back(nextFontId_);
  return nextFontId_++;
}

int TTextAdvances::Advance(std::uint64_t fontId, const QString& text, const std::function<int()>& measure) {
  if (text.size() > LongestText) {
    ++measured_;
    return measure();
  }
  const auto hash = static_cast<std::uint32_t>(qHash(QStringView(text), static_cast<std::size_t>(fontId)));
  {
    std::lock_guard lock(mutex_);
    if (!young_.Slots) {
      young_.Empty();
      old_.Empty();
    }
    if (const TSlot& kept = young_.Find(fontId, hash, text); kept.FontId) return kept.Advance;
    if (const TSlot& kept = old_.Find(fontId, hash, text); kept.FontId) {
      // Asked for again: kept young too, so it outlives the old generation.
      const int advance = kept.Advance;
      Keep(fontId, hash, text, advance);
      return advance;
    }
  }
  // Shaped without the lock, so threads measuring other texts do not wait on it.
  const int advance = measure();
  ++measured_;
  std::lock_guard lock(mutex_);
  if (young_.Slots) Keep(fontId, hash, text, advance);
  return advance;
}

void TTextAdvances::Keep(std::uint64_t fontId, std::uint32_t hash, QStringView text, int advance) {
  // Called with the lock held. Neither generation ever holds more than its size.
  const auto length = static_cast<std::size_t>(text.size());
  if (young_.Count >= GenerationSize || young_.Used + length > GenerationCharacters) {
    std::swap(young_, old_);
    young_.Empty();
  }
  TSlot& slot = young_.Find(fontId, hash, text);
  if (slot.FontId) return;
  std::copy_n(text.utf16(), length, young_.Characters.get() + young_.Used);
  slot = {fontId, hash, static_cast<std::uint32_t>(young_.Used), static_cast<std::uint32_t>(length), advance};
  young_.Used += length;
  ++young_.Count;
}

void TTextAdvances::Clear() {
  std::lock_guard lock(mutex_);
  if (young_.Slots) {
    young_.Empty();
    old_.Empty();
  }
  fontKeys_.clear();
  fontIds_.clear();
}

std::uint64_t TTextAdvances::Measured() const { return measured_; }

std::size_t TTextAdvances::Held() const {
  std::lock_guard lock(mutex_);
  return young_.Count + old_.Count;
}

std::size_t TTextAdvances::HeldCharacters() const {
  std::lock_guard lock(mutex_);
  return young_.Used + old_.Used;
}
