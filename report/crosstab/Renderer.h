// What the crosstab asks of a renderer: fit as much of the matrix as the page allows, starting
// at a given column and row, and later draw that part. Renderers register by class under a
// style name ("Standard", ...); the crosstab makes one of the class its Style names.
#pragma once

#include <optional>
#include <vector>

#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Strings.h"

class IppDeviceResolution;
class IppCrossTab;
class TppMatrix;
class TppPage;

class TppCustomCrossTabRenderer : public TObject {
  KOVAR_CLASS(TppCustomCrossTabRenderer, TObject)

  explicit TppCustomCrossTabRenderer(IppCrossTab* aCrossTab) : crossTab_(aCrossTab) {}

  IppCrossTab* CrossTab() const { return crossTab_; }

  // The first matrix column and row of the part to fit.
  Integer StartColumn = 0;
  Integer StartRow = 0;
  // The last column and row the latest FitPage took.
  Integer LastColumn = 0;
  Integer LastRow = 0;
  // The matrix must be measured again before the next fit (a fresh calculation).
  bool LayoutPending = true;
  // The part continues at the top of a page: it takes its first row even when that row is
  // taller than the space, clipped to it, so that every row is printed.
  bool TakeFirstRow = false;
  // What the renderer is doing; empty when it has nothing to say.
  String StatusText;
  // Keeps the text and shows it on the report's status (on the GUI thread only).
  virtual void SetStatusText(const String& aText);

  // Fits the part from StartColumn/StartRow into the space (mm/1000), sets LastColumn and
  // LastRow and returns the height the part takes.
  virtual Integer FitPage(TppMatrix* aMatrix, Integer aAvailableHeight, Integer aAvailableWidth,
                          IppDeviceResolution* aPrinter) = 0;
  // Draws the part the latest FitPage took, its top left corner at (aLeft, aTop) in mm/1000.
  virtual void DrawPage(TppPage* aPage, Integer aLeft, Integer aTop) = 0;

 private:
  IppCrossTab* crossTab_;
};

// A renderer class with the style name it is registered under and its menu description.
struct TppCrossTabRendererClass {
  TClass RendererClass = nullptr;
  String StyleName;
  String Description;
  // Makes a renderer of the class for the crosstab; the caller owns it.
  TppCustomCrossTabRenderer* (*Create)(IppCrossTab* aCrossTab) = nullptr;
};

// The style every new crosstab starts with.
inline const char* const ppDefaultCrossTabStyle = "Standard";

// A class registered twice (by class or style name) replaces its former entry.
void ppRegisterCrossTabRenderer(const TppCrossTabRendererClass& aClass);
void ppUnRegisterCrossTabRenderer(TClass aClass);
// By style name first, then by class name (both ignoring case); a copy, as the registry may
// change on another thread.
std::optional<TppCrossTabRendererClass> ppFindCrossTabRenderer(const String& aName);
// The registered classes in registration order.
std::vector<TppCrossTabRendererClass> ppCrossTabRenderers();
