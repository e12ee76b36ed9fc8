// A set of format options, one entry per export format, and the option components registered
// with it. The process-wide set takes its values from the most recently registered component
// at the start of a job; each writer keeps a copy of its own (TExtraGlobalOptions).
#pragma once

#include <memory>
#include <vector>

#include "report/export/FormatOptions.h"

class TExtraComponent;

class TExtraFormatsOptions : public TObject {
  KOVAR_CLASS(TExtraFormatsOptions, TObject)

  ~TExtraFormatsOptions() override;

  // Registered components, in registration order; not owned.
  const std::vector<TExtraComponent*>& Components() const { return components_; }
  void AddComponent(TExtraComponent* Component);
  void RemoveComponent(TExtraComponent* Component);
  // The last registered component's values; nothing without one.
  void UpdateFromComponents();
  // From an option component's control options or another set's entries, format by format;
  // any other source changes nothing.
  void AssignFrom(TObject* Source);

  THTMLFormatOptions* HTML() const { return HTML_.get(); }
  TXHTMLFormatOptions* XHTML() const { return XHTML_.get(); }
  TRTFFormatOptions* RTF() const { return RTF_.get(); }
  TWK1FormatOptions* WK1() const { return WK1_.get(); }
  TWQ1FormatOptions* WQ1() const { return WQ1_.get(); }
  TXLSFormatOptions* XLS() const { return XLS_.get(); }
  TGraphicFormatOptions* Graphic() const { return Graphic_.get(); }
  TPDFFormatOptions* PDF() const { return PDF_.get(); }
  TPRNFormatOptions* PRN() const { return PRN_.get(); }

 protected:
  // Only descendants, which fill the entries, are made.
  TExtraFormatsOptions() = default;

  // The entries, filled by a descendant's constructor and freed by its destructor.
  std::unique_ptr<THTMLFormatOptions> HTML_;
  std::unique_ptr<TXHTMLFormatOptions> XHTML_;
  std::unique_ptr<TRTFFormatOptions> RTF_;
  std::unique_ptr<TWK1FormatOptions> WK1_;
  std::unique_ptr<TWQ1FormatOptions> WQ1_;
  std::unique_ptr<TXLSFormatOptions> XLS_;
  std::unique_ptr<TGraphicFormatOptions> Graphic_;
  std::unique_ptr<TPDFFormatOptions> PDF_;
  std::unique_ptr<TPRNFormatOptions> PRN_;

  // Frees the entries in the order they were made.
  void FreeEntries();

 private:
  std::vector<TExtraComponent*> components_;
};

// A writer's own copy of the options, with plain format options at their constructor defaults.
class TExtraGlobalOptions : public TExtraFormatsOptions {
  KOVAR_CLASS(TExtraGlobalOptions, TExtraFormatsOptions)

  TExtraGlobalOptions();
  ~TExtraGlobalOptions() override;
};
