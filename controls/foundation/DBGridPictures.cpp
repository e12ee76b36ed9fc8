// Pictures in the data grid's cells: a blob field's bitmap by its fit mode, and a picture of
// the grid's image list chosen by an integer field.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "controls/foundation/DBGridCore.h"
#include "controls/foundation/KeySearch.h"
#include "controls/foundation/LocateField.h"
#include "controls/foundation/LookupTables.h"
#include "controls/foundation/SettingLines.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/RasterOps.h"
#include "platform/runtime/Streams.h"

// An empty or unknown name gives SRCCOPY, so a column that names no copy mode has its picture
// copied plainly.
DWORD CopyModeFromName(const String& Name) {
  static const struct {
    const char* name;
    DWORD mode;
  } modes[] = {{"Source Copy", SRCCOPY},         {"Source Paint", SRCPAINT},       {"Source And", SRCAND},
               {"Source Invert", SRCINVERT},     {"Source Erase", SRCERASE},       {"Not Source Copy", NOTSRCCOPY},
               {"Not Source Erase", NOTSRCERASE}, {"Merge Paint", MERGEPAINT}};
  for (const auto& m : modes)
    if (Name == m.name) return m.mode;
  return SRCCOPY;
}

// Leaves Bitmap untouched when there is no field, dataset or blob stream. The dataset comes from
// the field itself, because PictureField may return a field of a lookup dataset.
void TwwCustomDBGrid::LoadBitmapFromBlob(TBitmap* Bitmap, TField* Field) {
  TDataSet* dataSet = Field ? Field->DataSet() : nullptr;
  std::unique_ptr<TStream> blob = dataSet ? dataSet->CreateBlobStream(Field, bmRead) : nullptr;
  if (!blob) return;
  const Int64 size = blob->Size();
  // A shorter blob cannot hold the header; nothing has been read from it, so it loads from its
  // start.
  if (size >= 8) {
    unsigned char header[8];
    blob->ReadBuffer(header, 8);
    // Both reads are little-endian whatever the machine. A 1078-byte blob has a header when its
    // first two words are 1 and 256 and the length reads 1070; the stream then stays at byte 8 and
    // the load starts behind the header. Otherwise the seek gives the eight bytes back to the
    // loader.
    const auto word = [&](int at) { return header[at] | header[at + 1] << 8; };
    // The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would
    // overflow a signed int.
    const std::uint32_t length = header[4] | header[5] << 8 | header[6] << 16 | static_cast<std::uint32_t>(header[7]) << 24;
    // Only a header that describes the rest of the blob is one.
    if (!(word(0) == 1 && word(2) == 256 && static_cast<Int64>(length) == size - 8)) blob->Seek(0, soFromBeginning);
  }
  try {
    Bitmap->LoadFromStream(*blob);
  } catch (const Exception&) {
    // An unreadable picture becomes a 0 by 0 one, which DrawBitmapCell takes as nothing to draw,
    // so bad data does not interrupt painting.
    Bitmap->SetSize(0, 0);
  }
}

namespace {

// The field holding the picture shown for Field: a lookup field's result field on the record
// its key finds, a calculated field's display field through the lookup links; nil when
// nothing is found.
TField* PictureField(TDataSet* DataSet, TField* Field) {
  // The lookup dataset is searched by the key's value in the row being drawn, and the result field
  // is then read from the record found, so the blob must be loaded before that dataset moves
  // again.
  if (Field->FieldKind() == fkLookup) {
    TDataSet* lookup = Field->LookupDataSet();
    TField* key = DataSet ? DataSet->FindField(Field->KeyFields()) : nullptr;
    if (!lookup || !key || !lookup->Active()) return nullptr;
    if (!FindFieldValue(lookup, key->AsString(), Field->LookupKeyFields(), false, mtExactMatch)) return nullptr;
    return lookup->FindField(Field->LookupResultField());
  }
  if (Field->FieldKind() == fkCalculated) return DataSet ? ResolveLookupField(DataSet, Field, {}) : nullptr;
  return Field;
}

}  // namespace

// Parameter holds the fit mode and then the copy mode. A fit name that matches none of the four
// leaves just the background.
void TwwCustomDBGrid::DrawBitmapCell(TField* Field, const String& Parameter, const TRect& ARect,
                                     TGridDrawState State) {
  TCanvas* canvas = Canvas();
  const std::vector<String> items = SplitSettingLine(Parameter, kListItemSeparator);
  const String fit = SettingItem(items, 0), copyMode = SettingItem(items, 1);
  TBitmap picture;
  TDataSet* dataSet = dataLink_->DataSet();
  TField* pictureField = PictureField(dataSet, Field);
  // The record being inserted has no picture stored yet.
  const bool inserting = pictureField == Field && dataSet && dataSet->State() == dsInsert &&
                         drawingDataRow_ == dataLink_->ActiveRecord();
  // Lookup and calculated fields still load during an insert, because their picture comes from a
  // field other than Field.
  if (pictureField && !inserting) LoadBitmapFromBlob(&picture, pictureField);
  const TCopyMode oldMode = canvas->CopyMode();
  PaintControlCellBackground(Field, ARect, State, String(), false);
  // Besides skipping missing pictures, this keeps the divisions by width and height below from
  // dividing by zero.
  if (picture.Width() >= 1 && picture.Height() >= 1) {
    canvas->SetCopyMode(CopyModeFromName(copyMode));
    const Integer pw = picture.Width(), ph = picture.Height();
    const Integer cw = ARect.Width(), ch = ARect.Height();
    const Integer l = ARect.Left, t = ARect.Top;
    if (fit == "Original Size") {
      // Nothing is scaled here: a 150 by 10 picture in a 100 by 20 cell shows its left 99 columns,
      // starting one pixel inside the cell.
      const TRect source{0, 0, std::min(pw, cw - 1), std::min(ph, ch - 1)};
      canvas->CopyRect(TRect{l + 1, t + 1, l + 1 + source.Width(), t + 1 + source.Height()}, picture.Canvas(), source);
    } else if (fit == "Stretch To Fit") {
      canvas->CopyRect(ARect, picture.Canvas(), TRect{0, 0, pw, ph});
    } else if (fit == "Fit Height") {
      // Scales to the cell's height and cuts the right side instead of squeezing it. A 200 by 100
      // picture in a 60 by 40 cell would be 80 wide, so only its first 150 columns are drawn,
      // within a width of 60.
      Integer drawnWidth = pw * ch / ph, sourceWidth = pw;
      if (drawnWidth > cw) {
        sourceWidth = pw * cw / drawnWidth;
        drawnWidth = cw;
      }
      // The target is a pixel smaller than these sizes, so 2 or less would leave at most a
      // one-pixel strip.
      if (drawnWidth > 2 && ch > 2)
        canvas->CopyRect(TRect{l + 1, t, l + drawnWidth, t + ch - 1}, picture.Canvas(), TRect{0, 0, sourceWidth, ph});
    } else if (fit == "Fit Width") {
      // The same by width, cutting the bottom: a 100 by 200 picture in a 50 by 20 cell would be
      // 100 high, so its top 40 rows are used.
      Integer drawnHeight = ph * cw / pw, sourceHeight = ph;
      if (drawnHeight > ch) {
        sourceHeight = ph * ch / drawnHeight;
        drawnHeight = ch;
      }
      if (drawnHeight > 2 && cw > 2)
        canvas->CopyRect(TRect{l + 1, t, l + cw, t + drawnHeight - 1}, picture.Canvas(), TRect{0, 0, pw, sourceHeight});
    }
  }
  // Framed after the picture, which may have covered the highlighted background.
  if (cellHighlighted_) {
    canvas->Brush()->SetColor(clHighlight);
    canvas->FrameRect(ARect);
    linesDone_ = true;
  }
  canvas->SetCopyMode(oldMode);
}

// imageList_ must be set by the time this is called. The background is painted before any early
// return, so a null field or an index out of range still leaves a properly painted cell.
void TwwCustomDBGrid::DrawImageIndexCell(TField* Field, const String& Parameter, const TRect& ARect,
                                         TGridDrawState State) {
  TCanvas* canvas = Canvas();
  PaintControlCellBackground(Field, ARect, State, String(), false);
  const Integer w = imageList_->Width(), h = imageList_->Height();
  if (w < 1 || h < 1 || Field->IsNull()) return;
  Integer index = -1;
  if (Field->DataType() == ftFloat || Field->DataType() == ftCurrency) {
    // Truncated; a value no index could be (negative, beyond the list, not a number) is
    // refused before the conversion, which would be undefined for it.
    const double value = Field->AsFloat();
    // With three images 2.9 gives 2, while 3.0 and -0.5 are refused; NaN fails both comparisons.
    if (value >= 0 && value < imageList_->Count()) index = static_cast<Integer>(value);
  } else {
    index = Field->AsInteger();
  }
  // An index the list does not have shows no picture, as a negative one.
  if (index < 0 || index >= imageList_->Count()) return;
  TBitmap image(w, h);
  // The image is composed off screen on the brush colour in force after the background was
  // painted, so its transparent parts match the cell.
  image.Canvas()->Brush()->SetColor(canvas->Brush()->Color());
  image.Canvas()->FillRect(TRect{0, 0, w, h});
  imageList_->Draw(image.Canvas(), 0, 0, index);
  // Centred, but never starting left of the cell: between 10 and 30 a 16-wide image starts at 12,
  // while a 32-wide one would start at 4 and is held at 10.
  const Integer left = std::max(ARect.Left, (ARect.Left + ARect.Right - w) / 2);
  const Integer top = std::max(ARect.Top, (ARect.Top + ARect.Bottom - h) / 2);
  const TRect place{left, top, std::min(left + w, ARect.Right), std::min(top + h, ARect.Bottom)};
  canvas->SetCopyMode(SRCCOPY);
  // Shrinking squeezes the whole image into the clipped place, each direction on its own, so
  // proportions can change; a smaller image keeps its size. Otherwise the image is cropped: in a
  // 20-wide cell, a 32-wide one shows its first 18 columns.
  if (Parameter == "Shrink To Fit") {
    canvas->CopyRect(place, image.Canvas(), TRect{0, 0, w, h});
  } else {
    const TRect source{0, 0, std::min(ARect.Width() - 2, w), std::min(ARect.Height() - 2, h)};
    canvas->CopyRect(TRect{left, top, left + source.Width(), top + source.Height()}, image.Canvas(), source);
  }
  if (cellHighlighted_ && Focused() && !options_.Contains(dgRowSelect)) {
    canvas->Brush()->SetColor(clHighlight);
    canvas->FrameRect(ARect);
    canvas->DrawFocusRect(ARect);
    focusDrawn_ = true;
  }
}
