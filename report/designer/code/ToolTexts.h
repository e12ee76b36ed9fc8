// What the code toolbox shows of a scripting member (its type and value texts) and the code a
// toolbox list item becomes when it is dragged into the script: a field, a member of a report
// object, or a language element's template.
#pragma once

#include <memory>

#include "report/foundation/ScriptRtti.h"

class TppReportListView;

// "Array", "Constructor", the class a member names, the enumeration's type name, or the data
// type's name without its "da".
String raMemberTypeText(const TraPropRec& aRec);
// The member's value on the object as the toolbox shows it; empty for what has no value to
// show, and for a value that cannot be read (a failing read never raises here).
String raMemberValueText(TObject* aObject, const TraPropRec& aRec);

// The code for the selected item of a toolbox list; empty without a selection.
class TraToolDragDrop : public TObject {
  KOVAR_CLASS(TraToolDragDrop, TObject)

  explicit TraToolDragDrop(TppReportListView* aListView) : listView_(aListView) {}

  virtual String GetText() = 0;
  TppReportListView* ListView() const { return listView_; }

 private:
  TppReportListView* listView_;
};

// The field's pipeline by user name, then the field's alias in brackets and quotes.
class TraFieldDragDrop : public TraToolDragDrop {
  KOVAR_CLASS(TraFieldDragDrop, TraToolDragDrop)
  using TraToolDragDrop::TraToolDragDrop;
  String GetText() override;
};

// The object's user name (the class name for a constructor), a dot and the member; methods,
// indexed properties and constructors with their parameter names.
class TraPropertyDragDrop : public TraToolDragDrop {
  KOVAR_CLASS(TraPropertyDragDrop, TraToolDragDrop)
  using TraToolDragDrop::TraToolDragDrop;
  String GetText() override;
};

// The language element's code template.
class TraLanguageDragDrop : public TraToolDragDrop {
  KOVAR_CLASS(TraLanguageDragDrop, TraToolDragDrop)
  using TraToolDragDrop::TraToolDragDrop;
  String GetText() override;
};

// The text builder for a toolbox list, by the list's builder; null for any other list.
std::unique_ptr<TraToolDragDrop> CreateDragText(TObject* aListView);
