// Crosstab formatting elements: their defaults, change notices and design-time sample texts.
#include "report/crosstab/Element.h"

#include <cstddef>
#include <typeinfo>
#include <vector>

#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/DisplayFormat.h"

TppElement::TppElement(TComponent* AOwner) : TppRelative(AOwner), font_(std::make_unique<TppFont>()) {
  font_->SetName("Arial");
  font_->SetSize(10);
  font_->OnChange = [this](TObject*) { FontChanged(); };
}

TppElement::TppElement(TComponent* AOwner, const String& aName) : TppElement(AOwner) { name_ = aName; }

TppElement::~TppElement() { font_->OnChange = nullptr; }

bool TppElement::ReadingOrLoading() const {
  return ComponentState().Contains(csReading) || ComponentState().Contains(csLoading);
}

void TppElement::Changed() {
  if (OnChange && !ReadingOrLoading() && !IsDestroying()) OnChange(this);
  MarkModified();
}

void TppElement::MarkModified() {
  if (IsDestroying()) return;
  if (IppCrossTab* crossTab = GetCrossTab()) crossTab->SetModified(true);
}

void TppElement::SetAlignment(TAlignment value) {
  alignment_ = value;
  Changed();
}

void TppElement::SetColor(TColor value) {
  color_ = value;
  Changed();
}

void TppElement::SetDisplayFormat(const String& value) {
  displayFormat_ = value;
  Changed();
}

void TppElement::SetFont(TFont* value) {
  if (value && value != font_.get()) {
    // One notice for the whole copy, not one per property the copy sets.
    assigningFont_ = true;
    try {
      font_->Assign(value);
    } catch (...) {
      assigningFont_ = false;
      throw;
    }
    assigningFont_ = false;
  }
  Changed();
}

void TppElement::FontChanged() {
  // A stream or the designer setting Font.Size and the like reaches the element here.
  if (!assigningFont_) Changed();
}

void TppElement::SetVisible(bool value) {
  visible_ = value;
  Changed();
}

String TppElement::GetName() { return name_; }

bool TppElement::HasDisplayFormat() const { return IsPublishedProp(ClassType(), "DisplayFormat"); }

namespace {

// The object's crosstab interface, or null. Every record asks this of each definition, and a
// cast across to the interface walks the whole class tree each time; but where the interface
// lies in an object depends on its class alone, so the cast is made once per class (per
// thread) and its distance from the start of the object reused.
IppCrossTab* CrossTabInterface(TppRelative* aObject) {
  struct ClassCast {
    const std::type_info* Type;
    bool Found;
    std::ptrdiff_t Offset;  // from the start of the whole object
  };
  thread_local std::vector<ClassCast> casts;
  char* whole = static_cast<char*>(dynamic_cast<void*>(aObject));
  const std::type_info* type = &typeid(*aObject);
  for (const ClassCast& cast : casts)
    if (cast.Type == type) return cast.Found ? reinterpret_cast<IppCrossTab*>(whole + cast.Offset) : nullptr;
  IppCrossTab* crossTab = dynamic_cast<IppCrossTab*>(aObject);
  casts.push_back({type, crossTab != nullptr, crossTab ? reinterpret_cast<char*>(crossTab) - whole : 0});
  return crossTab;
}

}  // namespace

IppCrossTab* TppElement::GetCrossTab() const {
  TppRelative* ancestor = Parent();
  for (int depth = 0; depth < 3 && ancestor; ++depth, ancestor = ancestor->Parent())
    if (IppCrossTab* crossTab = CrossTabInterface(ancestor)) return crossTab;
  return nullptr;
}

void TppElement::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppElement*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  alignment_ = source->alignment_;
  color_ = source->color_;
  displayFormat_ = source->displayFormat_;
  visible_ = source->visible_;
  SetFont(source->Font());  // the one change notice of the copy
}

bool ppIsCrossTabNumericType(TppDataType dataType) {
  switch (dataType) {
    case dtDate:
    case dtTime:
    case dtDateTime:
    case dtInteger:
    case dtSingle:
    case dtDouble:
    case dtExtended:
    case dtCurrency:
    case dtLongint: return true;
    default: return false;
  }
}

namespace {

const TDateTime kSampleDate = EncodeDate(2000, 1, 1);
const TDateTime kSampleTime = EncodeTime(3, 30, 0, 0);

// The sample as the display-format formatting expects it; unassigned for types without one.
Variant SampleValue(TppDataType dataType) {
  switch (dataType) {
    case dtDate: return Variant::FromDate(kSampleDate);
    case dtTime: return Variant::FromDate(kSampleTime);
    case dtDateTime: return Variant(kSampleDate + kSampleTime);  // a plain float, as stored
    case dtInteger:
    case dtLongint:
    case dtCurrency: return Variant(Integer(1000));
    case dtSingle:
    case dtDouble:
    case dtExtended: return Variant(Currency(1000));
    default: return Unassigned();
  }
}

}  // namespace

String SampleText(TppDataType dataType, const String& displayFormat) {
  if (!displayFormat.empty()) {
    const Variant sample = SampleValue(dataType);
    return sample.IsEmpty() ? String() : ppFormatValue(displayFormat, dataType, sample);
  }
  switch (dataType) {
    case dtDate: return DateToStr(kSampleDate);
    case dtTime: return TimeToStr(kSampleTime);
    case dtDateTime: return DateToStr(kSampleDate + kSampleTime);
    case dtInteger:
    case dtLongint:
    case dtCurrency: return IntToStr(1000);
    case dtSingle:
    case dtDouble:
    case dtExtended: return FloatToStrF(1000, ffFixed, 15, 2);
    default: return String();
  }
}
