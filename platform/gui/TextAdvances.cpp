#include "platform/gui/TextAdvances.h"

#include <QtCore/QHashFunctions>
#include <QtGui/QGuiApplication>

TTextAdvances& TTextAdvances::Shared() {
  // Never destroyed: canvases may measure while static objects are being torn down.
  static auto* shared = new TTextAdvances;
  return *shared;
}

std::size_t TTextAdvances::TKeyHash::operator()(const TKey& key) const noexcept {
  return qHash(key.Text, static_cast<std::size_t>(key.FontId * 0x9E3779B97F4A7C15ull));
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
  for (const TFontEntry& entry : fonts_)
    if (entry.Dpi == dpi && entry.Font == font) return entry.Id;
  if (fonts_.size() >= FontsHeld) fonts_.clear();
  fonts_.push_back({font, dpi, nextFontId_});
  return nextFontId_++;
}

int TTextAdvances::Advance(std::uint64_t fontId, const QString& text, const std::function<int()>& measure) {
  if (text.size() > LongestText) {
    ++measured_;
    return measure();
  }
  TKey key{fontId, text};
  {
    std::lock_guard lock(mutex_);
    if (auto found = young_.find(key); found != young_.end()) return found->second;
    if (auto found = old_.find(key); found != old_.end()) {
      // Asked for again: it moves to the young generation, so it outlives the old one.
      const int advance = found->second;
      oldCharacters_ -= static_cast<std::size_t>(found->first.Text.size());
      old_.erase(found);
      Keep(std::move(key), advance);
      return advance;
    }
  }
  // Shaped without the lock, so threads measuring other texts do not wait on it.
  const int advance = measure();
  ++measured_;
  std::lock_guard lock(mutex_);
  Keep(std::move(key), advance);
  return advance;
}

void TTextAdvances::Keep(TKey key, int advance) {
  // Called with the lock held. The young generation never holds more than its size, nor the old.
  const auto characters = static_cast<std::size_t>(key.Text.size());
  if (young_.size() >= GenerationSize || youngCharacters_ + characters > GenerationCharacters) {
    old_ = std::move(young_);
    young_ = TGeneration();
    oldCharacters_ = youngCharacters_;
    youngCharacters_ = 0;
  }
  if (young_.emplace(std::move(key), advance).second) youngCharacters_ += characters;
}

void TTextAdvances::Clear() {
  std::lock_guard lock(mutex_);
  young_.clear();
  old_.clear();
  youngCharacters_ = oldCharacters_ = 0;
  fonts_.clear();
}

std::uint64_t TTextAdvances::Measured() const { return measured_; }

std::size_t TTextAdvances::Held() const {
  std::lock_guard lock(mutex_);
  return young_.size() + old_.size();
}

std::size_t TTextAdvances::HeldCharacters() const {
  std::lock_guard lock(mutex_);
  return youngCharacters_ + oldCharacters_;
}
