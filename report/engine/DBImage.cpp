/*
 * LoadPicture is the centre of this code: it empties the component's own picture and fills it
 * again, either through the OnGetPicture handlers or from the current record's field. A string
 * field is taken as a file name; blob, memo and graphic fields are taken as picture data. Reading
 * the picture, painting in the designer and changing the field all lead there, so the picture
 * follows the record. Data that cannot be loaded ends in InvalidImage, which raises an error only
 * while the report prints or generates a page.
 */
#include "report/engine/DBImage.h"

#include "platform/gui/Bitmap.h"
#include "platform/runtime/Files.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Graphics.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/foundation/DrawImage.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/Producer.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"

TppDBImage::TppDBImage(TComponent* AOwner) : TppCustomImage(AOwner) { SetDefaultProp("DataField", etList); }

// Switching on loads at once; switching off leaves the present picture until the next load.
void TppDBImage::SetAutoDisplay(bool value) {
  if (autoDisplay_ == value) return;
  autoDisplay_ = value;
  if (value) LoadPicture();
}

void TppDBImage::SetGraphicType(const String& value) {
  // A name without a picture class is ignored and the former type stays.
  if (!GraphicClassOf(value)) return;
  graphicType_ = value;
  // While a report is being read only the name is stored; direct drawing is left to its own
  // setting.
  if (IsReadingOrLoading()) return;
  SetDirectDraw(value == "MetaFile");
  PropertyChanged();
  ReportChanged();
}

// Each call loads afresh, so a graphic placed in the picture beforehand is lost.
TPicture* TppDBImage::GetPicture() {
  LoadPicture();
  return OwnPicture();
}

// A data image neither sizes itself to its picture nor counts its pictures: the record names them.
void TppDBImage::PictureChanged() { InvalidateDesignControl(); }

void TppDBImage::PaintDesignControl(TCanvas* aCanvas) {
  LoadPicture();
  inherited::PaintDesignControl(aCanvas);
}

void TppDBImage::SetDataField(const String& value) {
  inherited::SetDataField(value);
  LoadPicture();
}

void TppDBImage::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  // The base class has handled the message by now, so the reload works with the links as it left
  // them. A component being destroyed must not load again.
  if ((aOperation == ppopRemove || aOperation == ppopDataChange) && !IsDestroying() && InDesigner() && !IsPrinting())
    LoadPicture();
}

String TppDBImage::GetDescription() {
  if (DataField().empty()) return UserName();
  return UserName() + ": " + DataField();
}

// The event handler and then any linked script object get the same picture and fill it in place;
// nothing is read back from the parameters.
void TppDBImage::DoOnGetPicture() {
  TPicture* picture = OwnPicture();
  OnGetPicture.CallIfAssigned(this, picture);
  TraParamList params;
  params.AddParam("aPicture", daClass, TPicture::StaticClass(), String(), false, false);
  TObject* value = picture;
  params.SetParamValue(0, &value);
  SendEventNotify(this, ppEvent::ImageGetPicture, &params);
}

void TppDBImage::LoadPicture() {
  // Cleared first, so a record without a picture does not show the one before it.
  OwnPicture()->SetGraphic(nullptr);
  // A handler replaces the field entirely: even if it leaves the picture empty, the field is not
  // read.
  const bool supplied = OnGetPicture.Assigned() || LinkedObjectHandlesEvent(ppEvent::ImageGetPicture);
  if (supplied) DoOnGetPicture();
  else if (autoDisplay_ && IsDataAvailable()) LoadFromField();
  InvalidateDesignControl();
}

void TppDBImage::LoadFromField() {
  auto* pipeline = dynamic_cast<TppDataPipeline*>(DataPipeline());
  if (!pipeline) return;
  TppDataType dataType = dtNotKnown;
  // An unknown type matches none of the kinds below, so a failed lookup leaves the picture empty
  // without an error.
  try {
    dataType = pipeline->GetFieldDataType(DataField());
  } catch (const std::exception&) {
    dataType = dtNotKnown;
  }
  if (dataType == dtString) {
    Variant value;
    try {
      value = pipeline->GetFieldValue(DataField());
    } catch (const std::exception&) {
      // A file name that cannot be read counts as no picture, unlike picture data that fails to
      // load.
      return;
    }
    if (!VarIsNull(value) && !value.IsEmpty()) LoadFromFile(value.AsString());
    return;
  }
  if (dataType != dtBLOB && dataType != dtMemo && dataType != dtGraphic) return;
  TGraphicClass graphicClass = GraphicClassOf(graphicType_);
  try {
    // A pipeline may hand out the picture itself; otherwise the field's bytes are the file
    // form of the picture type.
    if (graphicClass == TBitmap::StaticClass()) {
      TObject* field = pipeline->GetFieldAsPicture(DataField());
      if (dynamic_cast<TPicture*>(field) || dynamic_cast<TGraphic*>(field)) {
        OwnPicture()->Assign(static_cast<TPersistent*>(field));
        return;
      }
    }
    TMemoryStream stream;
    pipeline->CopyFieldToStream(DataField(), stream);
    // An empty field is a normal blank picture, not invalid data.
    if (stream.Size() == 0) return;
    // The copy has moved the position, and loading must begin at the first byte.
    stream.SetPosition(0);
    if (!graphicClass || !graphicClass->CanCreate()) throw EInvalidGraphic("No picture class for " + graphicType_);
    // The new graphic belongs to this pointer and is freed when the block ends, so SetGraphic has
    // to keep a copy of its own.
    std::unique_ptr<TObject> object(graphicClass->NewInstance());
    auto* graphic = dynamic_cast<TGraphic*>(object.get());
    if (!graphic) throw EInvalidGraphic(graphicType_ + " is not a picture class");
    graphic->LoadFromStream(stream);
    if (graphic->Empty()) throw EInvalidGraphic("The picture data is empty");
    OwnPicture()->SetGraphic(graphic);
  } catch (const EPrintError&) {
    throw;
  } catch (const std::exception&) {
    InvalidImage();
  }
}

void TppDBImage::LoadFromFile(const String& aFileName) {
  // A missing file leaves the picture blank without an error. Only a file that exists but cannot
  // be loaded goes to InvalidImage.
  if (!FileExists(aFileName)) return;
  try {
    OwnPicture()->LoadFromFile(aFileName);
  } catch (const std::exception&) {
    InvalidImage();
  }
}

void TppDBImage::InvalidImage() {
  OwnPicture()->SetGraphic(nullptr);
  TppCustomReport* report = GetMainReport();
  // In the designer, or when nothing is being produced, bad data just shows as an empty picture.
  if (!report || !(report->Printing() || report->GeneratingPage())) return;
  const EPrintError error(ppLoadStr(290));
  // The report's own handling cancels the output and raises; a report without it still stops.
  if (auto* producer = dynamic_cast<TppProducer*>(report)) producer->CancelOnError(error);
  // Reached when there is no producer or when its handling returns, so generation cannot go on
  // past a bad picture.
  throw EPrintError(ppLoadStr(1023) + "\r\n\r\n" + error.Message());
}

void TppDBImage::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  auto* image = dynamic_cast<TppDrawImage*>(aDrawCommand);
  auto* pipeline = dynamic_cast<TppDataPipeline*>(DataPipeline());
  if (!image || !pipeline) return;
  // One record's picture keeps one name, however often its page is generated.
  image->SetImageName(Name() + pipeline->Name() + DataField() + std::to_string(pipeline->RecordIndex()));
}

void TppDBImage::Publish(TPublisher<TppDBImage>& p) {
  p.Property("DataPipeline", &TppDBImage::DataPipeline,
             [](TppDBImage& i, TppCommunicator* v) { i.SetDataPipeline(v); });
  p.Property("DataField", &TppDBImage::DataField, [](TppDBImage& i, const String& v) { i.SetDataField(v); });
  p.Property("ParentDataPipeline", &TppDBImage::ParentDataPipeline,
             [](TppDBImage& i, bool v) { i.SetParentDataPipeline(v); })
      .Default(true);
  p.Property("AutoDisplay", &TppDBImage::AutoDisplay, &TppDBImage::SetAutoDisplay).Default(true);
  p.Property("GraphicType", &TppDBImage::GraphicType, &TppDBImage::SetGraphicType)
      .Stored(&TppDBImage::GraphicTypeStored);
  p.Property("OnGetPicture", &TppDBImage::OnGetPicture);
  PublishImageSwitches(p);
  PublishComponentBasics(p);
}

// ---- scripting description -------------------------------------------------------------

void TraTppDBImageRTTI::GetEventList(TClass aClass, TraPropList* list) const {
  inherited::GetEventList(aClass, list);
  if (list && list->IndexOf("OnGetPicture") < 0) list->AddProp("OnGetPicture");
}

bool TraTppDBImageRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (!SameText(name, "OnGetPicture")) return inherited::GetPropRec(aClass, name, rec);
  EventToRec("OnGetPicture", ppEvent::ImageGetPicture, true, rec);
  return true;
}

// The single parameter has to match the list built in DoOnGetPicture, where the picture is also at
// index 0.
std::unique_ptr<TraParamList> TraTppDBImageRTTI::GetParams(const String& name) const {
  if (!SameText(name, "OnGetPicture")) return inherited::GetParams(name);
  auto params = std::make_unique<TraParamList>();
  params->AddParam("aPicture", daClass, TPicture::StaticClass(), String(), false, false);
  return params;
}

void RegisterDBImageRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppDBImageRTTI>());
}
