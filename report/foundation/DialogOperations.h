// The operations the data workspace's settings dialog answers, whose abstract class
// (TppCustomDataSettingsDialog in report/foundation/Forms.h) declares none of its own: a form
// registered for it implements this interface as well, and the opener reaches the operations
// through it.
#pragma once

#include "platform/runtime/StringList.h"

class TComponent;
class TppDataSettings;

// Edits the data settings of the data workspace. The caller sets the data module (not owned)
// before it hands over the settings.
class IppDataSettingsDialog {
 public:
  virtual ~IppDataSettingsDialog() = default;
  TComponent* DataModule = nullptr;
  virtual TppDataSettings* GetDataSettings() = 0;
  virtual void SetDataSettings(TppDataSettings* aSettings) = 0;
  virtual void ShowSettings() = 0;
};
