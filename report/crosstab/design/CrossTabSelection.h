// TppCrossTabSelection: the cells selected on the design diagram. It keeps a notify link to
// each selected element, so a freed element leaves the selection at once, highlights them on
// the control's overlay bitmap, and reads and sets their formatting for the format bar and
// the popup menu of the designer panel.
#pragma once

#include <functional>
#include <vector>

#include "platform/runtime/Variant.h"
#include "report/foundation/Communicator.h"

class TFont;
class TppCrossTabControl;
class TppCrossTabSelection;
class TppElement;

// A property value of the selection: Font travels as the font, every other property (enumerations
// as their ordinal) as the variant.
struct TppSelectionValue {
  TppSelectionValue() = default;
  TppSelectionValue(const Variant& aValue) : Value(aValue) {}  // NOLINT: a value reads as itself
  TppSelectionValue(TFont* aFont) : Font(aFont) {}            // NOLINT
  Variant Value;
  TFont* Font = nullptr;
};

using TppCrossTabSelectionEvent = std::function<void(TppCrossTabSelection* aSelection)>;
using TppSelectedElementChangeEvent = std::function<void(TppElement* aElement)>;

class TppCrossTabSelection : public TppCommunicator {
  KOVAR_CLASS(TppCrossTabSelection, TppCommunicator)

  explicit TppCrossTabSelection(TppCrossTabControl* aControl);
  ~TppCrossTabSelection() override;

  int Count() const { return static_cast<int>(items_.size()); }
  TppElement* Items(int index) const;
  int IndexOf(TppElement* aElement) const;

  // Makes the element the only one selected, unless it is the first selected already.
  void Select(TppElement* aElement);
  // Its index; -1 when it is selected already (or null).
  int Add(TppElement* aElement);
  void Remove(TppElement* aElement);
  void Clear();

  // A selected element is a dimension or a value caption.
  bool HasDefinitions() const { return hasDefinitions_; }
  // A selected element belongs to a total.
  bool HasTotals() const { return hasTotals_; }

  // False for an empty selection; true when every selected element's class publishes the name.
  bool HasProperty(const String& aName) const;
  // The first selected element's value (its own font, to be read; changes go through
  // SetProperty); nothing for an empty selection or a name it lacks.
  void GetProperty(const String& aName, TppSelectionValue& aValue) const;
  // Every selected element gets the value, in one update of the control; "Visible" toggles
  // the selected totals once, whatever the value.
  void SetProperty(const String& aName, const TppSelectionValue& aValue);

  // Inverts every selected element's cell on the overlay bitmap.
  void HighlightAll();

  // A selected element being freed leaves the selection.
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

  TppSelectedElementChangeEvent OnElementChange;
  TppCrossTabSelectionEvent OnSelectionChange;

 private:
  // The element and the communicator it links as, compared while it is being freed.
  struct Item {
    TppElement* element;
    TppCommunicator* link;
  };
  void Unlink(const Item& aItem);
  void UpdateFlags();
  void Changed();

  TppCrossTabControl* control_;
  std::vector<Item> items_;
  bool hasDefinitions_ = false;
  bool hasTotals_ = false;
};
