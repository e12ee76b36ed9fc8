// TppElement: the formatting of the crosstab cells one definition stands for (alignment,
// background colour, font, display format, visibility), with the name and data type it shows
// and the layout rectangle the design control keeps on it. Every definition of a crosstab is
// an element or holds elements; each setter tells the design side (OnChange) and marks the
// owning crosstab modified.
//
// SampleText: the text a value of a data type shows at design time under a display format.
#pragma once

#include <functional>
#include <memory>

#include "platform/components/Alignment.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Geometry.h"
#include "report/crosstab/CrossTabInterface.h"
#include "report/crosstab/CrossTabTypes.h"
#include "report/foundation/ReportFont.h"
#include "report/foundation/ReportTypes.h"
#include "report/foundation/Relative.h"

class TppElement;

// Told of every change of an element's properties; set by the design control, never streamed.
using TppElementChangeCallback = std::function<void(TppElement* aElement)>;

class TppElement : public TppRelative {
  KOVAR_CLASS(TppElement, TppRelative)

  explicit TppElement(TComponent* AOwner);
  // The design control's own labels carry a fixed name.
  TppElement(TComponent* AOwner, const String& aName);
  ~TppElement() override;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  // White draws no background.
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  const String& DisplayFormat() const { return displayFormat_; }
  virtual void SetDisplayFormat(const String& value);
  TppFont* Font() const { return font_.get(); }
  // Takes a copy of the font.
  void SetFont(TFont* value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  // Index in the engine's element list, written before each calculation; cells refer to
  // their element by it.
  Integer ElementIndex() const { return elementIndex_; }
  void SetElementIndex(Integer value) { elementIndex_ = value; }
  const String& Name() const { return name_; }
  void SetDataType(TppDataType value) { dataType_ = value; }

  // Layout rectangle and measured text size, kept here by the design control.
  Integer Left = 0, Top = 0, Height = 0, Width = 0, TextHeight = 0, TextWidth = 0;
  TRect GetDesignRect() const { return TRect{Left, Top, Left + Width, Top + Height}; }

  virtual String GetName();
  virtual String GetDesignName() { return GetName(); }
  virtual TppDataType GetDataType() { return dataType_; }
  // Whether the element's class publishes a DisplayFormat.
  bool HasDisplayFormat() const;
  // The crosstab among the parent, grandparent and great-grandparent; null when none is one.
  IppCrossTab* GetCrossTab() const;

  // Copies Alignment, Color, DisplayFormat, Font and Visible of another element.
  void Assign(TPersistent* Source) override;
  // Sets the owning crosstab's Modified mark.
  void MarkModified();

  TppElementChangeCallback OnChange;

 protected:
  // After a setter stored its value: OnChange (not while the element is read, loaded or
  // freed), then MarkModified.
  void Changed();
  bool ReadingOrLoading() const;
  // Plain writes for derived classes that adjust a value without a change notice.
  void StoreAlignment(TAlignment value) { alignment_ = value; }
  void StoreDisplayFormat(const String& value) { displayFormat_ = value; }

 private:
  void FontChanged();

  TAlignment alignment_ = taCenter;
  TColor color_ = clWhite;
  TppDataType dataType_ = dtString;
  String displayFormat_;
  Integer elementIndex_ = -1;
  std::unique_ptr<TppFont> font_;
  bool assigningFont_ = false;
  String name_;
  bool visible_ = true;
};

// The numeric data types of the crosstab: the only ones a value definition sums, averages
// or compares; any other field is counted.
bool ppIsCrossTabNumericType(TppDataType dataType);

// A sample value of the type (1 January 2000 03:30, or 1000) as text under the display
// format, or as the system's short date, time or plain number without one; empty for types
// without a sample.
String SampleText(TppDataType dataType, const String& displayFormat);
