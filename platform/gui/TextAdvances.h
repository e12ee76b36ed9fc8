// Text advances remembered across canvases: measuring the same text in the same font at the same
// resolution shapes it once, whichever canvas asks. Shaping is most of what measuring a caption
// costs, and the same captions are measured again as they are placed, sized and painted.
//
// Bounded, so no text a user types or opens can grow it without end: texts longer than
// LongestText are measured each time, and the advances are held in two generations of at most
// GenerationSize entries and GenerationCharacters characters each (a few megabytes in all); when
// the young one is full the old one is dropped and the young one becomes old. A text found in the old one moves to the young one, so the texts in use stay. Every advance is forgotten when the system's fonts change. Safe from any
// thread.
#pragma once

#include <QtCore/QString>
#include <QtGui/QFont>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

class TTextAdvances {
 public:
  static constexpr std::size_t GenerationSize = 16384;
  static constexpr std::size_t GenerationCharacters = std::size_t{1} << 20;
  static constexpr qsizetype LongestText = 256;
  // Fonts with ids at once; one more forgets them all, and their advances in time.
  static constexpr std::size_t FontsHeld = 256;

  // The one every canvas shares.
  static TTextAdvances& Shared();

  // The id of a font at a resolution in dots per inch (0: the font's own): equal fonts at equal
  // resolutions get the same id until the fonts change; ids are never given twice.
  std::uint64_t FontId(const QFont& font, int dpi);

  // The text's advance in the font of fontId: remembered, or measured by measure and kept.
  int Advance(std::uint64_t fontId, const QString& text, const std::function<int()>& measure);

  // Forgets every advance and font id; done when the system's fonts change.
  void Clear();

  // How many advances were measured rather than found, and how many are held.
  std::uint64_t Measured() const;
  std::size_t Held() const;
  std::size_t HeldCharacters() const;

 private:
  struct TKey {
    std::uint64_t FontId;
    QString Text;
    bool operator==(const TKey&) const = default;
  };
  struct TKeyHash {
    std::size_t operator()(const TKey& key) const noexcept;
  };
  using TGeneration = std::unordered_map<TKey, int, TKeyHash>;
  struct TFontEntry {
    QFont Font;
    int Dpi;
    std::uint64_t Id;
  };

  void WatchFonts();
  void Keep(TKey key, int advance);

  mutable std::mutex mutex_;
  TGeneration young_, old_;
  std::size_t youngCharacters_ = 0, oldCharacters_ = 0;
  std::vector<TFontEntry> fonts_;
  std::uint64_t nextFontId_ = 1;
  std::atomic<std::uint64_t> measured_ = 0;
  bool watching_ = false;
};
