/*
 * Gives shapes and lines a pen and a brush of their own and funnels each change of either into
 * GraphicChanged, which passes it on to the design control, the designer and the report. Scripts
 * reach the same two tools through the RTTI class, whose writes go through SetBrush and SetPen.
 * The rest keeps a table of picture type names in one static list behind one mutex. Lookups and
 * registrations build that list on demand, so they need no set-up call first.
 */
#include "report/engine/Graphics.h"

#include <algorithm>
#include <mutex>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/QtImageGraphic.h"
#include "platform/runtime/Strings.h"
#include "report/engine/ReportEngineRegistrations.h"

TppCustomGraphic::TppCustomGraphic(TComponent* AOwner)
    : TppCustomComponent(AOwner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
  // The position stays as it is; the size becomes 50 by 50 screen pixels, each axis converted
  // separately to thousandths of a millimetre.
  StoreBounds(mmLeft(), mmTop(), ppToMMThousandths(utScreenPixels, 0, nullptr, 50),
              ppToMMThousandths(utScreenPixels, 1, nullptr, 50));
  // The handlers catch edits made directly on the objects that Pen() and Brush() hand out, which
  // bypass the setters here.
  pen_->OnChange = [this](TObject*) { GraphicChanged(); };
  brush_->OnChange = [this](TObject*) { GraphicChanged(); };
}

TppCustomGraphic::~TppCustomGraphic() {
  pen_->OnChange = nullptr;
  brush_->OnChange = nullptr;
}

void TppCustomGraphic::BeforeDestruction() {
  // Freeing the tools must not reach a half-destroyed component.
  pen_->OnChange = nullptr;
  brush_->OnChange = nullptr;
  inherited::BeforeDestruction();
}

// The brush is copied, so the caller keeps ownership of value. Null or the component's own brush
// copies nothing, but GraphicChanged still runs.
void TppCustomGraphic::SetBrush(TBrush* value) {
  if (value && value != brush_.get()) brush_->Assign(value);
  GraphicChanged();
}

void TppCustomGraphic::SetPen(TPen* value) {
  if (value && value != pen_.get()) pen_->Assign(value);
  GraphicChanged();
}

// Silent while streaming, so that properties arriving one by one do not reset the report.
void TppCustomGraphic::GraphicChanged() {
  if (IsReadingOrLoading()) return;
  InvalidateDesignControl();
  PropertyChanged();
  ReportChanged();
}

void TppCustomGraphic::GetFillColor(TColor& aColor, bool& aTransparent) {
  aColor = brush_->Color();
  aTransparent = brush_->Style() == bsClear;
}

void TppCustomGraphic::GetForeColor(TColor& aColor, bool& aTransparent) {
  aColor = pen_->Color();
  aTransparent = pen_->Style() == psClear;
}

// Going transparent leaves the colour alone. An opaque colour replaces only the clear style: a
// hatched brush stays hatched, while a clear one becomes solid, as the colour would not show
// otherwise.
void TppCustomGraphic::SetFillColor(TColor aColor, bool aTransparent) {
  if (aTransparent) {
    brush_->SetStyle(bsClear);
  } else {
    brush_->SetColor(aColor);
    if (brush_->Style() == bsClear) brush_->SetStyle(bsSolid);
  }
  GraphicChanged();
}

// Same rule as the fill: a dashed pen keeps its dashes when recoloured, and only a clear pen turns
// solid.
void TppCustomGraphic::SetForeColor(TColor aColor, bool aClear) {
  if (aClear) {
    pen_->SetStyle(psClear);
  } else {
    pen_->SetColor(aColor);
    if (pen_->Style() == psClear) pen_->SetStyle(psSolid);
  }
  GraphicChanged();
}

void TppCustomGraphic::SetLineWidth(Single value) {
  // The cast drops the fraction: 2.9 gives a width of 2, and 0.5 gives 0.
  pen_->SetWidth(static_cast<Integer>(value));
  GraphicChanged();
}

// ---- scripting description -------------------------------------------------------------

void TraTppCustomGraphicRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  for (const char* name : {"Brush", "Pen"})
    if (list->IndexOf(name) < 0) list->AddProp(name);
}

bool TraTppCustomGraphicRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "Brush")) ClassPropToRec("Brush", TBrush::StaticClass(), false, rec);
  else if (SameText(name, "Pen")) ClassPropToRec("Pen", TPen::StaticClass(), false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// value points to a TObject* slot that receives the component's own tool, not a copy, so a script
// editing it changes the component at once.
bool TraTppCustomGraphicRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* graphic = dynamic_cast<TppCustomGraphic*>(object);
  if (!graphic || !value) return inherited::GetPropValue(object, name, value);
  if (SameText(name, "Brush")) *static_cast<TObject**>(value) = graphic->Brush();
  else if (SameText(name, "Pen")) *static_cast<TObject**>(value) = graphic->Pen();
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppCustomGraphicRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* graphic = dynamic_cast<TppCustomGraphic*>(object);
  if (!graphic || !value) return inherited::SetPropValue(object, name, value);
  TObject* source = nullptr;
  // The slot is read as an object pointer only for these two names; for another property value may
  // point to a different type.
  if (SameText(name, "Brush") || SameText(name, "Pen")) source = *static_cast<TObject* const*>(value);
  if (SameText(name, "Brush")) {
    auto* brush = dynamic_cast<TBrush*>(source);
    // A null or wrongly typed object returns false before the component is touched.
    if (!brush) return false;
    graphic->SetBrush(brush);
  } else if (SameText(name, "Pen")) {
    auto* pen = dynamic_cast<TPen*>(source);
    if (!pen) return false;
    graphic->SetPen(pen);
  } else {
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

// ---- the graphic type registry ------------------------------------------------------------

namespace {

// Built is kept apart from Types so that an emptied list can be told from one that is ready. Both
// are touched only with Lock held.
struct GraphicTypeList {
  std::mutex Lock;
  bool Built = false;
  std::vector<TppGraphicType> Types;
};

// A local static is constructed on first use, so registration works even from another unit's
// static initialisation.
GraphicTypeList& TheGraphicTypes() {
  static GraphicTypeList list;
  return list;
}

// Keeps names unique and sorted, ignoring case. With Bitmap and MetaFile present, Icon goes before
// MetaFile; a name greater than all others goes to the end.
void InsertSorted(std::vector<TppGraphicType>& types, const String& aName, TGraphicClass aClass) {
  for (TppGraphicType& type : types)
    if (SameText(type.Name, aName)) {
      type.Class = aClass;
      return;
    }
  auto at = std::find_if(types.begin(), types.end(),
                         [&](const TppGraphicType& type) { return CompareText(aName, type.Name) < 0; });
  types.insert(at, TppGraphicType{aName, aClass});
}

// Called with the list locked.
void BuildGraphicTypes(GraphicTypeList& list) {
  // The mutex is not recursive, so nothing called from here may use the public registry functions.
  if (list.Built) return;
  list.Built = true;
  list.Types.clear();
  InsertSorted(list.Types, "Bitmap", TBitmap::StaticClass());
  InsertSorted(list.Types, "MetaFile", TMetafile::StaticClass());
  InsertSorted(list.Types, "Icon", TIcon::StaticClass());
  const struct {
    const char* Name;
    const char* ClassName;
  } optional[] = {{"GIF", "TGIFImage"}, {"JPEG", "TJPEGImage"}};
  for (const auto& entry : optional) {
    // Looked up once per build: a class registered later appears only after FreeGraphicTypes or by
    // way of RegisterGraphicType.
    TClass cls = GetClass(entry.ClassName);
    if (cls && cls->InheritsFrom(TGraphic::StaticClass())) InsertSorted(list.Types, entry.Name, cls);
  }
}

}  // namespace

std::vector<TppGraphicType> GraphicTypes() {
  GraphicTypeList& list = TheGraphicTypes();
  std::lock_guard guard(list.Lock);
  BuildGraphicTypes(list);
  // Returns a copy, so the caller can walk it after the lock is released.
  return list.Types;
}

void RegisterGraphicType(const String& aName, TGraphicClass aClass) {
  GraphicTypeList& list = TheGraphicTypes();
  std::lock_guard guard(list.Lock);
  // Building first lets a custom class replace a standard one; a later build would clear it away.
  BuildGraphicTypes(list);
  InsertSorted(list.Types, aName, aClass);
}

TGraphicClass GraphicClassOf(const String& aName) {
  GraphicTypeList& list = TheGraphicTypes();
  std::lock_guard guard(list.Lock);
  BuildGraphicTypes(list);
  for (const TppGraphicType& type : list.Types)
    if (SameText(type.Name, aName)) return type.Class;
  return nullptr;
}

// Types added through RegisterGraphicType are lost too, as a rebuild restores only the standard
// names.
void FreeGraphicTypes() {
  GraphicTypeList& list = TheGraphicTypes();
  std::lock_guard guard(list.Lock);
  list.Types.clear();
  list.Built = false;
}

void RegisterGraphicsClasses() {
  // The image components read JPEG and GIF pictures through the class library's classes.
  for (TClass cls : {TJPEGImage::StaticClass(), TGIFImage::StaticClass()})
    if (!GetClass(cls->ClassName())) RegisterClass(cls);
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppCustomGraphicRTTI>());
}
