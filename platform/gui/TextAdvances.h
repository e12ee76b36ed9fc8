// Text advances remembered across canvases: measuring the same text in the same font at the same
// resolution shapes it once, whichever canvas asks. Shaping is most of what measuring a caption
// costs, and the same captions are measured again as they are placed, sized and painted.
//
// Bounded, so no text a user types or opens can grow it without end: texts longer than
// LongestText are measured each time, and the advances are held in two generations of at most
// GenerationSize texts and GenerationCharacters characters each (about 6 MB in all, made on first
// use); when the young one is full the old one is dropped and the young one becomes old. A text
// found in the old one is kept in the young one too, so the texts in use stay. Every advance is
// forgotten when the system's fonts change. Safe from any thread.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtGui/QFont>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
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
  // A slot of a generation's table: a text's place among the generation's characters, its font,
  // hash and advance. Font 0 marks a free slot (ids start at 1).
  struct TSlot {
    std::uint64_t FontId = 0;
    std::uint32_t Hash = 0;
    std::uint32_t Start = 0;
    std::uint32_t Length = 0;
    std::int32_t Advance = 0;
  };
  // The table is twice the generation's size, so it is never more than half full and a probe ends.
  static constexpr std::size_t SlotCount = 2 * GenerationSize;
  // One generation: its texts' characters one after another in one block, and an open-addressed
  // table over them, both made once at their full size. Keeping a text allocates nothing, so
  // the store never scatters small blocks of its own among the program's objects.
  struct TGeneration {
    std::unique_ptr<char16_t[]> Characters;
    std::unique_ptr<TSlot[]> Slots;
    std::size_t Used = 0;   // characters
    std::size_t Count = 0;  // texts
    void Empty();
    // The slot holding the text in the font, or the free slot where it would go.
    TSlot& Find(std::uint64_t fontId, std::uint32_t hash, QStringView text) const;
  };

  void WatchFonts();
  void Keep(std::uint64_t fontId, std::uint32_t hash, QStringView text, int advance);

  mutable std::mutex mutex_;
  TGeneration young_, old_;
  std::vector<std::pair<QFont, int>> fontKeys_;
  std::vector<std::uint64_t> fontIds_;
  std::uint64_t nextFontId_ = 1;
  std::atomic<std::uint64_t> measured_ = 0;
  bool watching_ = false;
};
