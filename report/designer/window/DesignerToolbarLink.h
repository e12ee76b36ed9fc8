// What the designer window asks of the toolbars and tool windows around its design page. The
// toolbar manager answers it; a window without one (as in tests of the window alone) skips
// these calls.
#pragma once

#include "platform/runtime/Types.h"

class TEdit;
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
  // The class name (the Name) of the pressed component button; empty while the select button
  // is down.
  virtual String PressedComponentClass() const { return String(); }
  // Puts the select button down again after a component was made.
  virtual void PressSelectButton() {}
  // The edit toolbar's text box, which the Edit menu serves while it is active; none without one.
  virtual TEdit* EditBox() const { return nullptr; }
  // Reloads the toolbars' texts for the language index.
  virtual void LanguageChanged(Integer aLanguageIndex) { (void)aLanguageIndex; }
};
