// The export device's job protocol, its abandon path and the conversion of draw commands into
// page items.
#include "report/export/ExtraDevice.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Strings.h"
#include "report/export/DeviceOptions.h"
#include "report/export/ExtraDeviceRichEdit.h"
#include "report/foundation/DeviceDraw.h"
#include "report/foundation/DrawBarCode.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/Units.h"

const char* const kNothingToExport = "There is nothing to export: the report has no pages.";

namespace {

Byte DataKindOf(TppDataType aType) {
  switch (aType) {
    case dtDate:
    case dtTime:
    case dtDateTime: return 1;
    case dtInteger:
    case dtLongint:
    case dtLargeInt: return 3;
    case dtSingle:
    case dtDouble:
    case dtExtended:
    case dtCurrency: return 4;
    default: return 0;
  }
}

Byte AlignmentOf(TppTextAlignment aAlignment) {
  switch (aAlignment) {
    case taRightJustified: return 2;
    case taCentered: return 1;
    default: return 0;
  }
}

Byte LinePositionOf(TppLinePositionType aPosition) {
  switch (aPosition) {
    case lpTop: return lpTopEdge;
    case lpBottom: return lpBottomEdge;
    case lpLeft: return lpLeftEdge;
    case lpRight: return lpRightEdge;
  }
  return lpTopEdge;
}

Byte ShapeOf(TShapeType aShape) {
  switch (aShape) {
    case stRectangle: return 2;
    case stSquare: return 3;
    case stRoundRect: return 5;
    case stRoundSquare: return 4;
    case stEllipse: return 1;
    case stCircle: return 0;
  }
  return 2;
}

// One character of the check-box glyphs in a Wingdings face.
bool IsCheckBoxText(const TFont& aFont, const String& aText) {
  if (UpperCase(aFont.Name()).substr(0, 9) != "WINGDINGS" || aText.size() != 1) return false;
  const auto code = static_cast<unsigned char>(aText[0]);
  return code == 168 || (code >= 251 && code <= 254);
}

// Receives the draw commands through the devices' one dispatch and appends their items to the
// writer's list; it places nothing and draws nothing.
class TPageItemConverter {
 public:
  explicit TPageItemConverter(TExtraFormat& aFormat) : format_(aFormat) {}

  bool MadeItems() const { return made_; }

  void CalcDrawRect(TppDrawCommand*) {}

  void DrawText(TppDrawText* aText) {
    TReportTextItem& item = *format_.AddTextItem(aText->Top(), aText->Left(), aText->Height(), aText->Width());
    item.Text = aText->Text();
    item.Leading = aText->Leading();
    item.AutoSize = aText->AutoSize();
    item.IsMemo = aText->IsMemo();
    item.WordWrap = aText->WordWrap();
    item.Color = aText->Color();
    item.Transparent = aText->Transparent();
    // Most texts have neither list: a new item's lists are already empty.
    if (aText->TabStopPositions()->Count() > 0) item.TabStopPositions()->Assign(aText->TabStopPositions());
    if (aText->WrappedText()->Count() > 0) item.WrappedText()->Assign(aText->WrappedText());
    item.DataKind = DataKindOf(aText->DataType());
    item.Alignment = AlignmentOf(aText->TextAlignment());
    if (IsCheckBoxText(*aText->Font(), aText->Text())) item.Kind = rkCheckBox;
    item.Font()->Assign(aText->Font());
    item.Font()->SetSize(std::abs(aText->Font()->Size()));
    made_ = true;
  }

  void DrawLine(TppDrawLine* aLine) {
    TReportLineItem& item = *format_.AddLineItem(aLine->Top(), aLine->Left(), aLine->Height(), aLine->Width());
    item.Pen()->Assign(aLine->Pen());
    item.Weight = static_cast<Integer>(std::nearbyint(aLine->Weight()));  // ties to even
    item.Position = LinePositionOf(aLine->LinePosition());
    item.DoubleLine = aLine->LineStyle() == lsDouble;
    made_ = true;
  }

  void DrawShape(TppDrawShape* aShape) {
    TReportShapeItem& item = *format_.AddShapeItem(aShape->Top(), aShape->Left(), aShape->Height(), aShape->Width());
    item.Pen()->Assign(aShape->Pen());
    item.Brush()->Assign(aShape->Brush());
    item.XCornerRound = aShape->XCornerRound();
    item.YCornerRound = aShape->YCornerRound();
    item.Shape = ShapeOf(aShape->ShapeType());
    made_ = true;
  }

  void DrawImage(TppDrawImage* aImage) {
    if (aImage->Picture()->Width() == 0) return;
    TReportImageItem& item = *format_.AddImageItem(aImage->Top(), aImage->Left(), aImage->Height(), aImage->Width());
    item.Stretch = aImage->Stretch();
    item.MaintainAspectRatio = aImage->MaintainAspectRatio();
    item.Center = aImage->Center();
    item.Scale = aImage->Scale();
    item.Transparent = aImage->Transparent();
    item.Picture()->Assign(aImage->Picture());
    made_ = true;
  }

  void DrawBarCode(TppDrawBarCode* aBarCode) {
    if (aBarCode->Data().empty()) return;
    TReportImageItem& item =
        *format_.AddImageItem(aBarCode->Top(), aBarCode->Left(), aBarCode->Height(), aBarCode->Width());
    item.Kind = rkBarCode;
    item.Stretch = true;
    item.MaintainAspectRatio = true;
    TExtraDevice::BarCodeToImage(item, aBarCode);
    made_ = true;
  }

  // The item reads the command's RTF where it is: the page outlives its items.
  void DrawRichText(TppDrawRichText* aRichText) {
    TReportRichTextItem& item =
        *format_.AddRichTextItem(aRichText->Top(), aRichText->Left(), aRichText->Height(), aRichText->Width());
    auto richEdit = std::make_unique<TExtraDeviceRichEdit>(aRichText->RichTextStream());
    richEdit->StartCharPos = aRichText->StartCharPos();
    richEdit->EndCharPos = aRichText->EndCharPos();
    richEdit->Transparent = aRichText->Transparent();
    richEdit->Color = aRichText->Color();
    richEdit->Width = aRichText->Width();
    richEdit->DrawCommand = aRichText;
    item.SetRichEdit(std::move(richEdit));
    made_ = true;
  }

 private:
  TExtraFormat& format_;
  bool made_ = false;
};

}  // namespace

TExtraDevice::TExtraDevice(TComponent* aOwner) : TppFileDevice(aOwner) {}

TExtraDevice::~TExtraDevice() {
  // A device that is a member or on the stack gets no BeforeDestruction: end its job here,
  // while the writer is still there.
  if (Stream()) {
    try {
      EndJob();
    } catch (...) {
      FreeStream();  // a device going away cannot report a failed wind-up
    }
  }
}

void TExtraDevice::SetFormat(std::unique_ptr<TExtraFormat> aFormat) { format_ = std::move(aFormat); }

void TExtraDevice::StartJob() {
  if (Stream()) AbandonOutput();  // a job cancelled before it ended left its file open
  documentOpen_ = false;
  pagesOutput_ = 0;
  passingFileName_ = FileName().empty() ? String() : PassingFileName(FileName(), ".partial");
  SetCreateFile(true);
  try {
    inherited::StartJob();
  } catch (...) {
    passingFileName_.clear();  // never made
    throw;
  }
  buffer_ = std::make_unique<TWriteBufferStream>(*Stream());
  format_->Stream = buffer_.get();
  format_->FileName = FileName();
  try {
    if (TExtraDevicesOptions* global = ExtraDevicesOptions()) {
      global->UpdateFromComponents();
      format_->GlobalOptions()->AssignFrom(global);
    }
    documentOpen_ = true;
    format_->BeginDocument();
  } catch (...) {
    if (const int error = AbandonOutput()) RaiseWriteError(error);
    throw;
  }
}

void TExtraDevice::EndJob() {
  if (!Stream() || !documentOpen_) {
    inherited::EndJob();
    return;
  }
  documentOpen_ = false;
  bool mainFileEmpty = false;
  try {
    mainFileEmpty = removesEmptyMainFile_ && buffer_->Size() == 0;
    format_->EndDocument();
    buffer_->Flush();
  } catch (...) {
    const int error = AbandonOutput();
    inherited::EndJob();
    if (error) RaiseWriteError(error);
    throw;
  }
  format_->Stream = nullptr;  // closed below
  buffer_.reset();
  inherited::EndJob();
  if (pagesOutput_ == 0) {
    DiscardPassingFile();
    throw EPrintError(kNothingToExport);
  }
  if (mainFileEmpty) {
    DiscardPassingFile();
    return;
  }
  CommitPassingFile();
}

void TExtraDevice::ReceivePage(TppPage* aPage) {
  inherited::ReceivePage(aPage);
  page_ = aPage;
  if (!PageIsRequested()) return;
  UpdateStatus(aPage);
  if (SkipPage() || !documentOpen_) return;
  try {
    OutputPage();
  } catch (...) {
    if (const int error = AbandonOutput()) RaiseWriteError(error);
    throw;
  }
}

void TExtraDevice::OutputPage() {
  if (!page_ || !ConvertDrawCommands(page_)) return;
  ++pagesOutput_;
  TPageInfo& info = format_->PageInfo();
  TppPageDef* pageDef = page_->PageDef();
  info.PageWidth = pageDef->mmWidth();
  info.PageHeight = pageDef->mmHeight();
  info.MarginTop = pageDef->mmMarginTop();
  info.MarginLeft = pageDef->mmMarginLeft();
  info.MarginBottom = pageDef->mmMarginBottom();
  info.MarginRight = pageDef->mmMarginRight();
  info.Landscape = page_->PrinterSetup()->Orientation() == poLandscape;
  info.DocumentName = page_->DocumentName();
  info.LastPage = page_->LastPage();
  format_->BeginPage();
  format_->EndPage();
}

bool TExtraDevice::ConvertDrawCommands(TppPage* aPage) {
  TPageItemConverter converter(*format_);
  for (int i = 0; i < aPage->DrawCommandCount(); ++i) ppDrawByKind(converter, aPage->GetDrawCommand(i));
  return converter.MadeItems();
}

void TExtraDevice::BarCodeToImage(TReportImageItem& aItem, TppDrawBarCode* aBarCode) {
  // A copy is encoded and painted: encoding leaves working state (and an auto-sized font) in
  // the command, and the page may be on the screen meanwhile.
  TppDrawBarCode symbol(nullptr);
  symbol.Assign(aBarCode);
  const TppFixedResolution resolution = ppSharedPrinterResolution();
  const Integer dpiX = resolution.PixelsPerInch(0), dpiY = resolution.PixelsPerInch(1);

  // Painted as on a printer, which measures it too: an encoding error shows no message.
  TBitmap scratch(1, 1);
  scratch.Canvas()->Font()->SetPixelsPerInch(dpiX);
  symbol.DrawOnPrinter(scratch.Canvas(), TRect{0, 0, 1, 1}, dpiX, dpiY);
  const bool vertical = symbol.Orientation() == orTopToBottom || symbol.Orientation() == orBottomToTop;
  const Integer width = vertical ? symbol.SymbolHeight() : symbol.SymbolLength();
  const Integer height = vertical ? symbol.SymbolLength() : symbol.SymbolHeight();
  // A symbol too large for any page (from a damaged archive, say) gives no picture.
  constexpr double kMaxPixels = 64.0 * 1024 * 1024;
  if (width <= 0 || height <= 0 || static_cast<double>(width) * height > kMaxPixels) return;
  TBitmap bitmap(width, height, pf1bit);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Pen()->SetColor(clBlack);
  canvas->Font()->SetPixelsPerInch(dpiX);
  symbol.DrawOnPrinter(canvas, TRect{0, 0, width, height}, dpiX, dpiY);
  canvas->ReleasePainter();
  aItem.Picture()->Assign(&bitmap);
}

int TExtraDevice::AbandonOutput() {
  const int error = buffer_ ? buffer_->WriteErrorCode() : 0;
  documentOpen_ = false;
  format_->AbandonDocument();
  buffer_.reset();
  if (!Stream()) return error;
  FreeStream();
  DiscardPassingFile();
  return error;
}

void TExtraDevice::DiscardPassingFile() {
  if (!passingFileName_.empty()) DeleteFile(passingFileName_);
  passingFileName_.clear();
}

void TExtraDevice::CommitPassingFile() {
  const String passing = ResolvePath(passingFileName_);
  passingFileName_.clear();
  if (std::rename(passing.c_str(), ResolvePath(FileName()).c_str()) == 0) return;
  unlink(passing.c_str());
  throw EPrintError(ppLoadStrFormat(67, {FileName()}));
}
