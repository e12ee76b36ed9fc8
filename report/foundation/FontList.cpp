// Font families from the system's font database, folded to one entry per family.
#include "report/foundation/FontList.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <memory>

#include "platform/gui/FontMapping.h"
#include "platform/gui/TextCodec.h"
#include "platform/runtime/Strings.h"

namespace {

// The character set a writing system stands for in font lists.
struct CharSetOfSystem {
  QFontDatabase::WritingSystem System;
  Byte CharSet;
};

// Tried in this order for each family, so one that supports both Latin and Greek is reported twice
// in a row, first with ANSI_CHARSET and then with 161.
constexpr CharSetOfSystem kCharSets[] = {
    {QFontDatabase::Latin, ANSI_CHARSET},         {QFontDatabase::Symbol, SYMBOL_CHARSET},
    {QFontDatabase::Greek, 161},                  {QFontDatabase::Cyrillic, 204},
    {QFontDatabase::Hebrew, 177},                 {QFontDatabase::Arabic, 178},
    {QFontDatabase::Thai, 222},                   {QFontDatabase::Vietnamese, 163},
    {QFontDatabase::Japanese, 128},               {QFontDatabase::Korean, 129},
    {QFontDatabase::SimplifiedChinese, 134},      {QFontDatabase::TraditionalChinese, 136},
};

}  // namespace

void ppEnumerateFontFamilies(const TppFontFamilyReport& report) {
  // Layouts name the common Windows faces; they are drawn through installed substitutes.
  for (const TFontSubstitute& s : FontSubstitutes())
    report(s.Face, s.Symbol ? SYMBOL_CHARSET : ANSI_CHARSET, ppTrueTypeFontType);
  // Qt's font database needs a running GUI application; without one only the substitutes above are
  // reported.
  if (!QGuiApplication::instance()) return;
  for (const QString& family : QFontDatabase::families()) {
    const String name = detail::QStringToCp1252(family);
    const Byte type = QFontDatabase::isSmoothlyScalable(family) ? ppTrueTypeFontType : 0;
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    bool reported = false;
    for (const CharSetOfSystem& cs : kCharSets) {
      if (!systems.contains(cs.System)) continue;
      report(name, cs.CharSet, type);
      reported = true;
    }
    // A family that matches no row still has to appear once in the list.
    if (!reported) report(name, DEFAULT_CHARSET, type);
  }
}

TppFontList::TppFontList(TCanvas* device) {
  (void)device;
  Fill(ppEnumerateFontFamilies);
}

TppFontList::TppFontList(const TppFontEnumerator& enumerate) { Fill(enumerate); }

void TppFontList::Fill(const TppFontEnumerator& enumerate) {
  // The list frees its TppFontInfo objects, so pointers from GetFontInfo are good only while the
  // list keeps them.
  SetOwnsObjects(true);
  if (enumerate)
    enumerate([this](const String& family, Byte charSet, Byte fontType) { AddFamily(family, charSet, fontType); });
  // Sorting has to wait until all families are in, because AddFamily compares with the last entry
  // only.
  Sort();
}

void TppFontList::AddFamily(const String& family, Byte charSet, Byte fontType) {
  // Reports of one family must follow each other to be folded. Arial with ANSI_CHARSET and then
  // 161 gives one entry whose character set becomes DEFAULT_CHARSET; its font type stays that of
  // the first report.
  if (Count() > 0 && AnsiSameText(Strings(Count() - 1), family)) {
    GetFontInfo(Count() - 1)->CharSet = DEFAULT_CHARSET;
    return;
  }
  auto info = std::make_unique<TppFontInfo>();
  info->CharSet = charSet;
  info->FontName = family;
  info->FontType = fontType;
  AddObject(family, info.get());
  // Let go only after AddObject has succeeded, so an exception there still frees the object.
  info.release();
}

TppFontInfo* TppFontList::GetFontInfo(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return static_cast<TppFontInfo*>(Objects(index));
}
