// Option sets: registration of option components and copies format by format.
#include "report/export/FormatsOptions.h"

#include <algorithm>

#include "report/export/ExtraComponent.h"

TExtraFormatsOptions::~TExtraFormatsOptions() { FreeEntries(); }

// Nothing checks for duplicates: a component added twice is listed twice and needs two removals.
void TExtraFormatsOptions::AddComponent(TExtraComponent* Component) { components_.push_back(Component); }

void TExtraFormatsOptions::RemoveComponent(TExtraComponent* Component) {
  auto found = std::find(components_.begin(), components_.end(), Component);
  // Erases the first match only and does not delete the component. An unknown component is
  // ignored, as erasing at end() would be undefined.
  if (found != components_.end()) components_.erase(found);
}

void TExtraFormatsOptions::UpdateFromComponents() {
  // The component registered last wins; once it is removed, the next update takes the one before
  // it. With none registered the present options stay.
  if (!components_.empty()) AssignFrom(components_.back());
}

void TExtraFormatsOptions::AssignFrom(TObject* Source) {
  // Each entry checks the type of its own source, so a mismatched or null one leaves that format
  // alone. The entries of this set must already exist, since they are called through without a
  // check.
  if (auto* component = dynamic_cast<TExtraComponent*>(Source)) {
    PDF_->AssignFrom(component->PDF());
    XLS_->AssignFrom(component->Excel());
    WK1_->AssignFrom(component->Lotus());
    HTML_->AssignFrom(component->HTML());
    XHTML_->AssignFrom(component->XHTML());
    RTF_->AssignFrom(component->RTF());
    WQ1_->AssignFrom(component->Quattro());
    Graphic_->AssignFrom(component->Graphic());
    PRN_->AssignFrom(component->DotMatrix());
  } else if (auto* set = dynamic_cast<TExtraFormatsOptions*>(Source)) {
    PDF_->AssignFrom(set->PDF());
    XLS_->AssignFrom(set->XLS());
    WK1_->AssignFrom(set->WK1());
    HTML_->AssignFrom(set->HTML());
    XHTML_->AssignFrom(set->XHTML());
    RTF_->AssignFrom(set->RTF());
    WQ1_->AssignFrom(set->WQ1());
    Graphic_->AssignFrom(set->Graphic());
    PRN_->AssignFrom(set->PRN());
  }
}

// Resetting an empty pointer does nothing, so this may run twice, as it does when a
// TExtraGlobalOptions is destroyed: first from its own destructor, then from the base's.
void TExtraFormatsOptions::FreeEntries() {
  HTML_.reset();
  XHTML_.reset();
  RTF_.reset();
  PDF_.reset();
  WK1_.reset();
  XLS_.reset();
  WQ1_.reset();
  Graphic_.reset();
  PRN_.reset();
}

// Every format gets its entry here, so AssignFrom can be called at once and the constructor
// defaults hold until then.
TExtraGlobalOptions::TExtraGlobalOptions() {
  HTML_ = std::make_unique<THTMLFormatOptions>();
  XHTML_ = std::make_unique<TXHTMLFormatOptions>();
  RTF_ = std::make_unique<TRTFFormatOptions>();
  PDF_ = std::make_unique<TPDFFormatOptions>();
  WK1_ = std::make_unique<TWK1FormatOptions>();
  XLS_ = std::make_unique<TXLSFormatOptions>();
  WQ1_ = std::make_unique<TWQ1FormatOptions>();
  Graphic_ = std::make_unique<TGraphicFormatOptions>();
  PRN_ = std::make_unique<TPRNFormatOptions>();
}

TExtraGlobalOptions::~TExtraGlobalOptions() { FreeEntries(); }
