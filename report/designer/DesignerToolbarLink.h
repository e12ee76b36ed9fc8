// What the designer window asks of the toolbars and tool windows around its design page. The
// toolbar manager answers it; a window without one (as in tests of the window alone) skips
// these calls.
#pragma once

class TStrings;

class IppDesignerToolbars {
 public:
  virtual ~IppDesignerToolbars() = default;
  // The window was activated or deactivated.
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  // The floating toolbars follow the window's visibility and the design page.
  virtual void ShowFloating() = 0;
  virtual void HideFloating() = 0;
  // The selection or the current report changed.
  virtual void Refresh() = 0;
  // The report component classes the palettes offer.
  virtual void SetComponentClasses(TStrings* aClasses) = 0;
  virtual void SaveSettings() = 0;
};
