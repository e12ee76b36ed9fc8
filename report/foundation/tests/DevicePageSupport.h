// Pages for the device tests: sizes, lengths that land on whole screen pixels, and a
// journal-shaped page with texts, rules, a shape and a picture.
#pragma once

#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/runtime/Streams.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/DrawImage.h"
#include "report/foundation/Page.h"

namespace devicetest {

// Sizes are in thousandths of a millimetre: 210000 is 210 mm.
inline void SetPageSize(TppPage& page, Integer width, Integer height) {
  page.PageDef()->SetmmWidth(width);
  page.PageDef()->SetmmHeight(height);
}

// A page of US letter (816 x 1056 screen pixels), the first and final one of its report.
inline std::unique_ptr<TppPage> LetterPage() {
  auto page = std::make_unique<TppPage>(nullptr);
  SetPageSize(*page, 215900, 279401);
  page->SetAbsolutePageNo(1);
  page->SetPageNo(1);
  page->SetFirstPage(true);
  page->SetFinal(true);
  return page;
}

// The smallest length in mm thousandths that is `pixels` whole screen pixels.
inline Integer MMForScreenPixels(Integer pixels, Integer axis) {
  // The library's own conversion is the first guess, and the two loops correct it for rounding.
  // The cast drops the fraction, so a length that converts to 95.99 counts as 95 pixels and the
  // first loop raises it. The second loop lowers the result while one thousandth less still
  // reaches `pixels`, and stops at 0. Both rely on the conversion growing with the length.
  Integer mm = ppToMMThousandths(utScreenPixels, axis, nullptr, static_cast<Single>(pixels));
  while (static_cast<Integer>(ppFromMMThousandths(mm, utScreenPixels, axis, nullptr)) < pixels) ++mm;
  while (mm > 0 && static_cast<Integer>(ppFromMMThousandths(mm - 1, utScreenPixels, axis, nullptr)) >= pixels) --mm;
  return mm;
}

template <class T>
T* AddCommand(TppPage& page, Integer left, Integer top, Integer width, Integer height) {
  // The command is made without an owner and is attached by SetPage, once its position and size
  // are set. Whatever the caller sets through the returned pointer is therefore set on a command
  // that is already on its page.
  auto* command = new T(nullptr);
  command->SetLeft(left);
  command->SetTop(top);
  command->SetWidth(width);
  command->SetHeight(height);
  command->SetPage(&page);
  return command;
}

inline TppDrawText* AddText(TppPage& page, Integer left, Integer top, Integer width, const String& text,
                            TppTextAlignment alignment = taLeftJustified, Integer size = 10) {
  // The height is fixed at 5 mm, which still holds the 14 point title, as 14 points are about 4.9
  // mm.
  auto* command = AddCommand<TppDrawText>(page, left, top, width, 5000);
  command->SetText(text);
  command->SetTextAlignment(alignment);
  // A transparent text lets what lies behind it show, as the silver frame does behind the remark
  // in JournalPage.
  command->SetTransparent(true);
  command->Font()->SetName("Arial");
  command->Font()->SetSize(size);
  return command;
}

// A payroll journal page on A4: title, column heads between rules, a few lines, a total
// under a double rule, a framed remark and a logo.
inline std::unique_ptr<TppPage> JournalPage(Integer pageNo, Integer pageCount) {
  auto page = std::make_unique<TppPage>(nullptr);
  SetPageSize(*page, 210000, 297000);
  page->SetAbsolutePageNo(pageNo);
  page->SetAbsolutePageCount(pageCount);
  page->SetPageNo(pageNo);
  page->SetPageCount(pageCount);
  page->SetDocumentName("Journal");
  page->SetFinal(true);
  // Pages are numbered from 1. A journal of one page is both first and last.
  page->SetFirstPage(pageNo == 1);
  page->SetLastPage(pageNo == pageCount);

  // A left of 20000 and a width of 170000 leave a margin of 20 mm on both sides of the 210 mm
  // page.
  AddText(*page, 20000, 15000, 170000, "PAYROLL JOURNAL PAGE-" + std::to_string(pageNo), taCentered, 14);
  auto* top = AddCommand<TppDrawLine>(*page, 20000, 28000, 170000, 2000);
  top->SetWeight(1);
  AddText(*page, 20000, 30000, 60000, "Employee");
  // The heads and the figures below them share left and width, so right justification lines them
  // up at 90000 + 40000 = 130000 and 140000 + 50000 = 190000.
  AddText(*page, 90000, 30000, 40000, "Gross", taRightJustified);
  AddText(*page, 140000, 30000, 50000, "Net", taRightJustified);
  auto* under = AddCommand<TppDrawLine>(*page, 20000, 35000, 170000, 2000);
  under->SetWeight(0.5f);
  const char* names[] = {"Anders", "Birte", "Carsten", "Dorte"};
  for (int i = 0; i < 4; ++i) {
    // The lines start at 40000, 46000, 52000 and 58000. The last one ends at 63000, above the
    // double rule at 65000.
    const Integer y = 40000 + i * 6000;
    AddText(*page, 20000, y, 60000, names[i]);
    AddText(*page, 90000, y, 40000, std::to_string(30000 + i * 1250) + ".00", taRightJustified);
    AddText(*page, 140000, y, 50000, std::to_string(21000 + i * 870) + ".50", taRightJustified);
  }
  // The rule runs from 90000 to 190000, under both columns of figures.
  auto* total = AddCommand<TppDrawLine>(*page, 90000, 65000, 100000, 3000);
  total->SetLineStyle(lsDouble);
  total->SetWeight(0.75f);
  AddText(*page, 140000, 69000, 50000, "91980.00", taRightJustified);
  auto* frame = AddCommand<TppDrawShape>(*page, 20000, 80000, 100000, 20000);
  frame->SetShapeType(stRoundRect);
  frame->SetXCornerRound(3000);
  frame->SetYCornerRound(3000);
  frame->Brush()->SetColor(clSilver);
  // The remark is added after the frame and lies within it: 25000 to 115000 across, inside 20000
  // to 120000.
  AddText(*page, 25000, 87000, 90000, "Posted to the general ledger");
  auto* logo = AddCommand<TppDrawImage>(*page, 150000, 80000, 30000, 20000);
  TBitmap picture(60, 40, pf24bit);
  picture.Canvas()->Brush()->SetColor(clNavy);
  picture.Canvas()->FillRect(TRect{0, 0, 60, 40});
  picture.Canvas()->Brush()->SetColor(clYellow);
  picture.Canvas()->Ellipse(10, 5, 50, 35);
  picture.Canvas()->ReleasePainter();
  logo->Picture()->SetGraphic(&picture);
  // The picture of 60 x 40 pixels and its area of 30000 x 20000 have the same ratio of 3 to 2.
  // Stretching with the ratio kept therefore fills the area, and centring has nothing left to
  // shift. A picture of another shape would leave a border.
  logo->SetStretch(true);
  logo->SetMaintainAspectRatio(true);
  logo->SetCenter(true);
  return page;
}

inline void SavePng(TBitmap& bitmap, const std::string& fileName) {
  // The stream is local, so the file is closed when the function returns.
  TFileStream file(fileName, fmCreate);
  bitmap.SaveToPng(file);
}

}  // namespace devicetest
