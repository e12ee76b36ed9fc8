/*
 * Keeps a component's links to its band, region, data pipeline and reset group consistent, and its
 * rectangle in step with them. SetBand and SetRegion do the membership work: they leave the old
 * container, join the new one, fit the size and then announce the change, which resets the report
 * unless the component is loading, being destroyed or part of a page being generated. Report,
 * printer and status are reached through the band, so without one these calls return a default or
 * do nothing. The RTTI class at the end offers the same links to scripts through the same setters.
 */
#include "report/engine/Component.h"

#include "platform/components/Reader.h"
#include "platform/components/Writer.h"
#include "report/engine/Band.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DesignerMessageNumbers.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/foundation/Page.h"
#include "report/foundation/ReportPrinter.h"

TppComponent::TppComponent(TComponent* AOwner) : TppPrintable(AOwner) {}

// Destroying comes first so that the setters below see IsDestroying and skip their change reports,
// which would reset the report. The designer is told while the band is still set, because
// NotifyDesigner finds the report through it. The region is left before the band, and the reset
// group is dropped so that it stops sending events to a dead component.
void TppComponent::BeforeDestruction() {
  Destroying();
  NotifyDesigner(ppDesignerMsg::ComponentDestroying);
  SetRegion(nullptr);
  SetBand(nullptr);
  if (resetGroup_) SetResetGroup(nullptr);
  inherited::BeforeDestruction();
}

// ---- membership ----

void TppComponent::SetBand(TppBand* aBand) {
  if (band_ == aBand) return;
  if (band_) band_->RemoveObject(this);
  band_ = aBand;
  // Without a band there is nowhere to show a design control. bandType_ and groupNo_ are not
  // touched here, so they still tell which band the component last sat in.
  if (!band_) {
    DestroyDesignControl();
  } else {
    if (band_->Flags() & ppcfInDesigner) CreateDesignControl();
    SetUnits(band_->Units());
    band_->AddObject(this);
    if (GetParent() == band_) AdjustToParent();
    if (band_->Flags() & ppcfLiveData) AddFlags(ppcfLiveData);
    else RemoveFlags(ppcfLiveData);
    bandType_ = static_cast<Byte>(band_->GetBandType());
    groupNo_ = band_->GetGroupNo();
  }
  if (IsDestroying()) return;
  PropertyChanged();
  InvalidateDesignControl();
  ReportChanged();
}

void TppComponent::SetRegion(TppComponent* aRegion) {
  if (aRegion && !aRegion->IsRegion()) return;
  if (region_ == aRegion) return;
  if (region_) {
    region_->RemoveRegionChild(this);
    RemoveNotify(region_);
  }
  region_ = aRegion;
  if (region_) {
    // AddNotify and RemoveNotify go in pairs with the region link, so that Notify hears of the
    // region's removal and clears region_ before it can dangle.
    AddNotify(region_);
    region_->AddRegionChild(this);
  }
  if (IsDestroying()) return;
  // A tied component is resized to its new parent. An untied one keeps its bounds, but its design
  // control is placed again, since the region may cut it.
  if (ParentWidth() || ParentHeight()) AdjustToParent();
  else UpdateDesignControlBounds();
  PropertyChanged();
  InvalidateDesignControl();
  ReportChanged();
}

TppCommunicator* TppComponent::GetParent() const {
  if (region_) return region_;
  return band_;
}

TppComponent* TppComponent::GetNextSibling() const {
  if (!band_) return nullptr;
  const TppCommunicator* parent = GetParent();
  for (int i = band_->IndexOfObject(this) + 1; i < band_->GetObjectCount(); ++i) {
    TppComponent* next = band_->GetObject(i);
    // The band's list can also hold components that sit in regions, and those are passed over.
    // With A, X, B in the list and X inside a region, A's next sibling is B and X has none.
    if (next->GetParent() == parent) return next;
  }
  return nullptr;
}

int TppComponent::GetIndex() const { return band_ ? band_->IndexOfObject(this) : -1; }

int TppComponent::GetParentIndex() const { return region_ ? region_->IndexOfRegionChild(this) : GetIndex(); }

TComponent* TppComponent::GetParentComponent() const { return GetParent(); }

void TppComponent::ReadState(TReader* Reader) {
  TComponent* parent = Reader->Parent();
  if (auto* band = dynamic_cast<TppBand*>(parent)) SetBand(band);
  else if (auto* region = dynamic_cast<TppComponent*>(parent)) SetRegion(region);
  inherited::ReadState(Reader);
}

void TppComponent::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  auto* ancestor = dynamic_cast<TppComponent*>(Filer->Ancestor());
  Filer->DefineProperty(
      "BandType",
      [this](TReader& reader) {
        const Integer value = reader.ReadInteger();
        // The value is read in any case to keep the stream in step, but a component already in a
        // band keeps the type SetBand took from it.
        if (!band_) bandType_ = static_cast<Byte>(value);
      },
      [this](TWriter& writer) { writer.WriteInteger(bandType_); }, !ancestor || bandType_ != ancestor->bandType_);
  Filer->DefineProperty(
      "GroupNo", [this](TReader& reader) { groupNo_ = reader.ReadInteger(); },
      [this](TWriter& writer) { writer.WriteInteger(groupNo_); },
      groupNo_ >= 0 && (!ancestor || groupNo_ != ancestor->groupNo_));
}

void TppComponent::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  if (aCommunicator == region_) region_ = nullptr;
  if (aCommunicator == resetGroup_) {
    // The group is going away itself, so the pointer is dropped without RemoveEventNotify.
    // Excluding the event undoes what SetResetGroup included.
    resetGroup_ = nullptr;
    EventNotifies().Exclude(ppEvent::GroupAfterBreak);
  }
}

// ---- data link ----

void TppComponent::SetParentDataPipeline(bool value) {
  parentDataPipeline_ = value;
  // SetDataPipeline gets the band's own pipeline here, so its comparison leaves the flag just set
  // in place.
  if (value && band_ && band_->GetDataPipeline() != DataPipeline()) SetDataPipeline(band_->GetDataPipeline());
}

void TppComponent::SetDataPipeline(TppCommunicator* aPipeline) {
  inherited::SetDataPipeline(aPipeline);
  if (IsReadingOrLoading() || (Flags() & ppcfRestoring)) return;
  // Assigning a pipeline other than the band's ends the following of the band. While loading or
  // restoring, the line above returns first, so the order in which pipelines arrive cannot clear
  // the flag.
  if (band_ && parentDataPipeline_ && aPipeline != band_->GetDataPipeline()) parentDataPipeline_ = false;
}

void TppComponent::SetResetGroup(TppCommunicator* aGroup) {
  if (resetGroup_ == aGroup) return;
  if (resetGroup_) {
    resetGroup_->RemoveEventNotify(this);
    EventNotifies().Exclude(ppEvent::GroupAfterBreak);
  }
  resetGroup_ = aGroup;
  if (resetGroup_) {
    EventNotifies().Include(ppEvent::GroupAfterBreak);
    resetGroup_->AddEventNotify(this);
  }
  if (IsDestroying()) return;
  PropertyChanged();
  ReportChanged();
}

// ---- geometry ----

TRect TppComponent::GetParentRect() const {
  // Components in a region are measured from the band, not from the region, so the rectangle
  // starts at the region's own left and top. A region at 1000, 500 sized 3000 by 2000 gives (1000,
  // 500, 4000, 2500).
  if (region_)
    return ppRect(region_->mmLeft(), region_->mmTop(), region_->mmLeft() + region_->mmWidth(),
                  region_->mmTop() + region_->mmHeight());
  if (band_) return ppRect(0, 0, band_->GetmmWidth(), band_->mmHeight());
  return ppRect(mmLeft(), mmTop(), mmLeft() + mmWidth(), mmTop() + mmHeight());
}

void TppComponent::AdjustToParent() {
  if (IsReadingOrLoading()) return;
  const TRect r = GetParentRect();
  if (ParentWidth() && ParentHeight())
    SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  else if (ParentWidth())
    SetBounds(r.Left, mmTop(), r.Right - r.Left, mmHeight());
  else if (ParentHeight())
    SetBounds(mmLeft(), r.Top, mmWidth(), r.Bottom - r.Top);
}

void TppComponent::SetmmLeft(Integer value) {
  if (ParentWidth()) return;
  if (value < 0) value = 0;
  // The limit is the band's full width, not the width less the component's own, so a component may
  // still reach past the right edge. In a band 8000 wide, 9000 becomes 8000.
  if (band_ && value > band_->GetmmWidth()) value = band_->GetmmWidth();
  if (value != mmLeft()) inherited::SetmmLeft(value);
}

void TppComponent::SetmmTop(Integer value) {
  if (ParentHeight()) return;
  if (value < 0) value = 0;
  // The lower limit holds at design time only. During a run a top beyond the band's height is
  // kept: in a band 500 high, 700 stays 700 when printing and becomes 500 in the designer.
  if (band_ && InDesignerNotPrinting() && value > band_->mmHeight()) value = band_->mmHeight();
  if (value != mmTop()) inherited::SetmmTop(value);
}

void TppComponent::SetmmWidth(Integer value) {
  if (ParentWidth()) return;
  if (value < 0) value = 0;
  if (value != mmWidth()) inherited::SetmmWidth(value);
}

void TppComponent::SetmmHeight(Integer value) {
  if (ParentHeight()) return;
  if (value < 0) value = 0;
  if (value != mmHeight()) inherited::SetmmHeight(value);
}

void TppComponent::SetParentWidth(bool value) {
  inherited::SetParentWidth(value);
  if (value) AdjustToParent();
  if (DesignControl()) {
    UpdateSizingLocks();
    NotifyDesigner(ppDesignerMsg::ParentSizeSwitched);
  }
}

void TppComponent::SetParentHeight(bool value) {
  inherited::SetParentHeight(value);
  if (value) AdjustToParent();
  if (DesignControl()) {
    UpdateSizingLocks();
    NotifyDesigner(ppDesignerMsg::ParentSizeSwitched);
  }
}

void TppComponent::SetBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  if (band_ && InDesignerNotPrinting()) {
    // The inner maximum guards std::clamp, whose behaviour is undefined when the upper bound lies
    // below the lower one, as a negative band height would make it.
    aTop = std::clamp(aTop, 0, std::max(band_->mmHeight(), 0));
    aLeft = std::clamp(aLeft, 0, std::max(band_->GetmmWidth(), 0));
  }
  inherited::SetBounds(aLeft, aTop, aWidth, aHeight);
}

// ---- order ----

void TppComponent::BringToFront() {
  if (region_) region_->MoveRegionChild(this, true);
  else if (band_) band_->BringObjectToFront(this);
}

void TppComponent::SendToBack() {
  if (region_) region_->MoveRegionChild(this, false);
  else if (band_) band_->SendObjectToBack(this);
  PropertyChanged();
}

// ---- the report ----

TppCustomReport* TppComponent::GetReport() const { return band_ ? band_->Report() : nullptr; }

TppCustomReport* TppComponent::GetMainReport() const {
  TppCustomReport* report = GetReport();
  return report ? report->MainReport() : nullptr;
}

bool TppComponent::PageIsNew() const {
  TppCustomReport* main = GetMainReport();
  return !band_ || !main || main->IsFirstUncachedPage();
}

String TppComponent::GetStatus() const { return band_ ? band_->GetStatus() : String(); }

void TppComponent::SetStatus(const String& aStatus) {
  if (band_) band_->SetStatus(aStatus);
}

Integer TppComponent::GetLanguageIndex() { return band_ ? band_->GetLanguageIndex() : 0; }

IppDeviceResolution* TppComponent::GetPrinter() const {
  if (TppCustomReport* report = GetReport()) return report->GetPrinter();
  return ppGetSharedPrinter();
}

bool TppComponent::IsPrinting() {
  TppCustomReport* main = GetMainReport();
  return main && (main->Printing() || main->GeneratingPage());
}

void TppComponent::ReportChanged() {
  if (IsReadingOrLoading()) return;
  // A handler may change its component while a page is generated (a sum turns red before its
  // band prints): that is part of the run, not a new layout that discards it.
  if (TppCustomReport* main = GetMainReport(); main && main->GeneratingPage()) return;
  // A nested report hands this reset on to its main report, so one change inside a child restarts
  // the whole job and not just the child.
  if (TppCustomReport* report = GetReport()) report->Reset();
}

void TppComponent::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  aDrawCommand->SetBand(band_);
}

// ---- scripting description -------------------------------------------------------------

namespace {

// SetPropValue also uses this list to refuse writes: a name in it that has no branch there counts
// as read-only. A new writable property therefore needs both an entry here and a branch there.
const char* const kComponentProps[] = {"Band",   "BandType",           "Index",  "ParentIndex", "GroupNo",
                                       "NextSibling", "Parent", "ParentDataPipeline", "Region", "ResetGroup"};

}  // namespace

void TraTppComponentRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  for (const char* name : kComponentProps)
    if (list->IndexOf(name) < 0) list->AddProp(name);
}

bool TraTppComponentRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "Band")) ClassPropToRec("Band", TppBand::StaticClass(), false, rec);
  else if (SameText(name, "BandType")) EnumPropToRec("BandType", "TppBandType", true, rec);
  else if (SameText(name, "Index")) PropToRec("Index", daInteger, true, rec);
  else if (SameText(name, "ParentIndex")) PropToRec("ParentIndex", daInteger, true, rec);
  else if (SameText(name, "GroupNo")) PropToRec("GroupNo", daInteger, true, rec);
  else if (SameText(name, "NextSibling")) ClassPropToRec("NextSibling", TppComponent::StaticClass(), true, rec);
  else if (SameText(name, "Parent")) ClassPropToRec("Parent", TComponent::StaticClass(), true, rec);
  else if (SameText(name, "ParentDataPipeline")) PropToRec("ParentDataPipeline", daBoolean, false, rec);
  else if (SameText(name, "Region")) ClassPropToRec("Region", TppComponent::StaticClass(), false, rec);
  else if (SameText(name, "ResetGroup")) {
    TClass group = TraRTTIClassRegistry::GetClass("TppGroup");
    ClassPropToRec("ResetGroup", group ? group : TppCommunicator::StaticClass(), true, rec);
  } else {
    return inherited::GetPropRec(aClass, name, rec);
  }
  return true;
}

bool TraTppComponentRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* component = dynamic_cast<TppComponent*>(object);
  if (!component || !value) return inherited::GetPropValue(object, name, value);
  // The caller's buffer must fit the property: an object pointer, an Integer, or one Byte for
  // BandType and ParentDataPipeline. The parameter turns a TppBand* into a TObject* before it is
  // stored, which is the type SetPropValue reads back.
  auto object_ = [value](TObject* v) { *static_cast<TObject**>(value) = v; };
  auto integer = [value](Integer v) { *static_cast<Integer*>(value) = v; };
  if (SameText(name, "Band")) object_(component->Band());
  else if (SameText(name, "BandType")) *static_cast<Byte*>(value) = component->BandType();
  else if (SameText(name, "Index")) integer(component->GetIndex());
  else if (SameText(name, "ParentIndex")) integer(component->GetParentIndex());
  else if (SameText(name, "GroupNo")) integer(component->GroupNo());
  else if (SameText(name, "NextSibling")) object_(component->GetNextSibling());
  else if (SameText(name, "Parent")) object_(component->GetParent());
  else if (SameText(name, "ParentDataPipeline")) *static_cast<Byte*>(value) = component->ParentDataPipeline() ? 1 : 0;
  else if (SameText(name, "Region")) object_(component->Region());
  else if (SameText(name, "ResetGroup")) object_(component->ResetGroup());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppComponentRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* component = dynamic_cast<TppComponent*>(object);
  if (!component || !value) return inherited::SetPropValue(object, name, value);
  // A pointer is read for the three object properties alone. For ParentDataPipeline, value points
  // to a single Byte, and reading a pointer there would run past it.
  TObject* target = nullptr;
  if (SameText(name, "Band") || SameText(name, "Region") || SameText(name, "ResetGroup"))
    target = *static_cast<TObject* const*>(value);
  if (SameText(name, "Band")) {
    auto* band = dynamic_cast<TppBand*>(target);
    // Null passes and takes the component out of its band. An object of another class is refused
    // with false, before the setter could take the failed cast for null.
    if (target && !band) return false;
    component->SetBand(band);
  } else if (SameText(name, "Region")) {
    auto* region = dynamic_cast<TppComponent*>(target);
    if (target && !region) return false;
    component->SetRegion(region);
  } else if (SameText(name, "ResetGroup")) {
    auto* group = dynamic_cast<TppCommunicator*>(target);
    if (target && !group) return false;
    component->SetResetGroup(group);
  } else if (SameText(name, "ParentDataPipeline")) {
    component->SetParentDataPipeline(*static_cast<const Byte*>(value) != 0);
  } else {
    for (const char* readOnly : kComponentProps)
      if (SameText(name, readOnly)) return false;
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

void RegisterComponentRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppComponentRTTI>());
}
