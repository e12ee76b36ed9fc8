// What the report needs of the dialog registered for TppCustomAutoSearchDialog: the criteria
// to ask for, a call-back for when it closes, and its preparation before it is shown.
#pragma once

#include <functional>
#include <vector>

class TppAutoSearchField;

class IppAutoSearchDialog {
 public:
  virtual ~IppAutoSearchDialog() = default;
  // The report's fields; the dialog stores the values entered into them on OK.
  virtual void SetAutoSearchFields(const std::vector<TppAutoSearchField*>& fields) = 0;
  virtual void SetOnDialogClose(std::function<void()> handler) = 0;
  // Builds the panels once; a second call leaves them.
  virtual void Init() = 0;
};
