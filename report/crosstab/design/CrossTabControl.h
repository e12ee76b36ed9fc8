// TppCrossTabControl: a crosstab's definitions drawn as a diagram shaped like the printed
// crosstab, with three shaded drop targets ("new column", "new row", "new value"). Fields
// dragged from the field list onto it become definitions; definitions dragged on it are
// reordered or moved between columns, rows and values; clicks select cells (Ctrl adds) and a
// double click on a total shows or hides it.
//
// The diagram is drawn into the clean bitmap; the overlay bitmap, a copy carrying the
// selection highlight and the drop marker, is what the paint box shows. The elements drawn
// are kept in drawing order for the hit tests; they are forgotten whenever the crosstab's
// structure changes or its definitions are cleared, so no hit test reaches a freed element.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/Control.h"
#include "platform/gui/DragDrop.h"
#include "report/crosstab/design/CrossTabSelection.h"

class TBitmap;
class TPaintBox;
class TScrollBox;
class TWinControl;
class TppCrossTab;
class TppCrossTabControl;
class TppElement;
class TppField;
class TppTotal;

using TppGetDragFieldEvent = std::function<void(TppCrossTabControl* aControl, TppField*& aField)>;
using TppCrossTabControlEvent = std::function<void(TppCrossTabControl* aControl)>;
// Milliseconds of a monotonic clock; the double clicks read it.
using TppTickSource = std::function<Cardinal()>;

class TppCrossTabControl : public TComponent {
  KOVAR_CLASS(TppCrossTabControl, TComponent)

  // Draws nothing until SetActive(true).
  TppCrossTabControl(TppCrossTab* aCrossTab, TWinControl* aParent);
  ~TppCrossTabControl() override;

  // BeginUpdate for its lifetime, EndUpdate on every way out.
  class UpdateScope {
   public:
    explicit UpdateScope(TppCrossTabControl* aControl) : control_(aControl) { control_->BeginUpdate(); }
    ~UpdateScope() { control_->EndUpdate(); }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

   private:
    TppCrossTabControl* control_;
  };

  TppCrossTab* CrossTab() const { return crossTab_; }
  TppCrossTabSelection* Selection() const { return selection_.get(); }
  TScrollBox* ScrollBox() const { return scrollBox_; }
  TPaintBox* PaintBox() const { return paintBox_; }
  // The diagram as drawn, and the copy the paint box shows (highlight and marker on it).
  TBitmap* CleanBitmap() const { return clean_.get(); }
  TBitmap* OverlayBitmap() const { return overlay_.get(); }
  TppElement* NewColumn() const { return newColumn_.get(); }
  TppElement* NewRow() const { return newRow_.get(); }
  TppElement* NewValue() const { return newValue_.get(); }
  bool IsPlaceholder(const TppElement* aElement) const;
  // The elements as drawn, the first found first by the hit tests.
  const std::vector<TppElement*>& DrawnElements() const { return drawn_; }
  // The first drawn element whose cell holds the diagram point; null for an empty spot.
  TppElement* ElementAt(Integer X, Integer Y) const;
  TColor GridColor() const;

  // The list whose drags carry fields.
  void SetFieldList(TControl* aList) { fieldList_ = aList; }
  TControl* FieldList() const { return fieldList_; }
  bool Active() const { return active_; }
  void SetActive(bool aFlag);
  bool Updating() const { return updateCount_ > 0; }
  void BeginUpdate();
  // Rebuilds when the last update ends.
  void EndUpdate();
  // Measures, lays out, draws and shows the diagram; nothing while inactive or updating.
  void Rebuild();
  // How often the diagram was drawn.
  Integer RebuildCount() const { return rebuildCount_; }
  // Shows or hides the totals of the selected elements, each once.
  void ToggleSelectedTotals();
  void ToggleTotal(TppTotal* aTotal);

  // Validates a drop of the definition (null for a field) on the target and shows the insertion
  // marker; false, with no marker, when the rules refuse it.
  bool ShowDropMarker(TppElement* aTarget, TppElement* aDragged);
  // Carries out an accepted drop; aFieldIndex is the field's position among the available ones.
  void DropDefinition(TppElement* aTarget, TppElement* aDragged, int aFieldIndex);
  // Removes a shown marker from the overlay.
  void EraseDropMarker();
  // (-1, -1, -1, -1) when no marker is shown.
  TRect MarkerLine() const { return markerLine_; }
  // 0 column, 1 row, 2 value.
  int DropKind() const { return dropKind_; }
  bool DraggingDefinition() const { return draggingDefinition_; }

  // Asked at each release: the release completes a double click.
  bool IsDoubleClick();
  void SetTickSource(TppTickSource aSource) { ticks_ = std::move(aSource); }

  const String& StatusText() const { return statusText_; }

  // Inverts or restores an element's cell on the overlay bitmap (not while updating).
  void Highlight(TppElement* aElement, bool aOn);

  TppGetDragFieldEvent OnGetDragField;
  TppCrossTabSelectionEvent OnSelectionChange;
  TppCrossTabControlEvent OnStatusText;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  struct LayoutState;
  void CrossTabChanged();
  void MeasureElements();
  void MeasureElement(TppElement* aElement);
  void Layout(LayoutState& aState);
  void LayoutColumnArea(LayoutState& aState);
  void LayoutRowArea(LayoutState& aState);
  void SizeValueRows(LayoutState& aState);
  void StandNewValueBesideRowDefs(LayoutState& aState);
  void AlignDefsWithDataColumn(LayoutState& aState);
  void PlaceDataColumn(LayoutState& aState);
  void PlaceColumnTotalColumns(LayoutState& aState);
  void PlaceRowTotalRows(LayoutState& aState);
  void AddDiagramMargins(LayoutState& aState);
  void DrawDiagram(const LayoutState& aState);
  void DrawElement(TppElement* aElement);
  void DrawEmptyCell(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight);
  void ShowDiagram();
  // The box's ranges follow the diagram: a bar shows only where the diagram is larger.
  void UpdateScrollRanges();
  void InvalidateArea(const TRect& aRect);
  void SetStatusText(const String& aText);
  // A value caption stands for its value definition.
  static TppElement* Definition(TppElement* aElement);
  static TppTotal* TotalOf(TppElement* aElement);
  TRect HighlightRect(TppElement* aElement) const;
  void RestoreArea(const TRect& aArea);
  void DrawTriangle(TPoint aTip, TPoint aBase1, TPoint aBase2);

  void PaintBoxPaint(TObject* Sender);
  void PaintBoxMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void PaintBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void PaintBoxDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  void PaintBoxDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
  void PaintBoxEndDrag(TObject* Sender, TObject* Target, Integer X, Integer Y);
  void RecordPress(TPoint aPoint);
  void DropField(TppElement* aTarget);

  // Null once the crosstab is freed; compared as the component that tells of it.
  TppCrossTab* crossTab_;
  TComponent* crossTabComponent_;
  std::unique_ptr<TBitmap> clean_;
  std::unique_ptr<TBitmap> overlay_;
  std::vector<TppElement*> drawn_;
  std::unique_ptr<TppElement> newColumn_, newRow_, newValue_;
  std::unique_ptr<TppCrossTabSelection> selection_;
  TScrollBox* scrollBox_ = nullptr;
  TPaintBox* paintBox_ = nullptr;
  TControl* fieldList_ = nullptr;
  TppTickSource ticks_;
  String statusText_;
  TRect markerLine_{-1, -1, -1, -1};
  // The two triangles' area of the shown marker.
  TRect markerArea_[2];
  TRect oldBitmapRect_{0, 0, 0, 0};
  TPoint pressPoint_{-1, -1};
  // Double clicks: the first and second press, the presses and the releases counted.
  Cardinal pressTime_[2] = {0, 0};
  TPoint pressAt_[2] = {{-1, -1}, {-1, -1}};
  int pressCount_ = 0;
  int releaseCount_ = 0;
  int dropKind_ = 0;
  int updateCount_ = 0;
  Integer rebuildCount_ = 0;
  bool ctrlHeld_ = false;
  bool selectionChanged_ = false;
  bool draggingDefinition_ = false;
  bool firstShow_ = true;
  bool active_ = false;
};
