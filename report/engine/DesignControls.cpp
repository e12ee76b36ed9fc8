/*
 * Draws band panels and component controls through assigned paint handlers, and keeps a selected
 * component, its design control and its selection marks in step. A selection takes its rectangle
 * from the control's position and the component's size; dragging changes only that rectangle until
 * ApplyBounds writes it to the component, and UpdateBounds copies the other way. The marks are
 * placed from the same rectangle, so it must be current before they are shown. Objects here hold
 * plain pointers to things others may free, and rely on free notifications to clear them.
 */
#include "report/engine/DesignControls.h"

#include "platform/gui/Colors.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/DesignHandles.h"

// ---- band panel -----------------------------------------------------------------------------

TppDesignBand::TppDesignBand(TComponent* AOwner) : TPanel(AOwner) {
  SetHeight(ppDesignBandDividerHeight);
  SetLeft(0);
  SetCursor(crSizeNS);
  SetDragCursor(crSizeNS);
  SetAlignment(taLeftJustify);
  SetBorderStyle(bsNone);
  SetBevelOuter(bvNone);
  Font()->SetName("Arial");
  Font()->SetSize(8);
}

void TppDesignBand::Paint() {
  inherited::Paint();
  OnPaint.CallIfAssigned(this);
}

// ---- component control ----------------------------------------------------------------------

TppDesignControl::TppDesignControl(TComponent* AOwner) : TGraphicControl(AOwner) {
  // The style set is edited in a local copy, so it has to be written back to take effect.
  TControlStyle style = ControlStyle();
  style.Include(csReplicatable);
  SetControlStyle(style);
}

// The link to the component stays: the notice of this control's end travels over it, and the
// component forgets the control by that notice. Taken off here, a component whose control its
// owner frees (the designer window, freed with its form) would keep the freed control.
TppDesignControl::~TppDesignControl() = default;

// The old component is unsubscribed before the pointer changes, so at most one component at a time
// is linked through this method. Nil just unlinks.
void TppDesignControl::SetComponent(TComponent* aComponent) {
  if (component_ == aComponent) return;
  if (component_) component_->RemoveFreeNotification(this);
  component_ = aComponent;
  if (component_) component_->FreeNotification(this);
}

void TppDesignControl::Paint() { OnPaint.CallIfAssigned(Canvas()); }

void TppDesignControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Stored before the inherited call, so whatever that call triggers already reads the new point.
  mouseDownPoint_ = TPoint{X, Y};
  inherited::MouseDown(Button, Shift, X, Y);
}

void TppDesignControl::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == component_) {
    component_ = nullptr;
    // The painter goes with the component: a repaint arriving after this finds no handler and
    // draws nothing.
    OnPaint = nullptr;
  }
}

// ---- selection ------------------------------------------------------------------------------

TppSelectionObject::TppSelectionObject(TComponent* AOwner) : TComponent(AOwner) {
  boundsRect_ = new TppBoundsRect(AOwner);
  // AOwner may free the shapes before this object. The notice then clears the pointer, and the
  // destructor's delete meets nil instead of a freed shape.
  boundsRect_->FreeNotification(this);
  selectionHandles_ = new TppSelectionHandles(AOwner);
  selectionHandles_->FreeNotification(this);
}

// The sizing handles are shared, so they are only hidden and unlinked, while the rectangle and the
// four marks are deleted.
TppSelectionObject::~TppSelectionObject() {
  if (sizingHandles_) {
    auto* owner = dynamic_cast<TWinControl*>(Owner());
    if (owner && owner->Visible()) sizingHandles_->HideHandles();
    sizingHandles_->RemoveFreeNotification(this);
  }
  if (component_) component_->RemoveFreeNotification(this);
  if (designControl_) designControl_->RemoveFreeNotification(this);
  delete selectionHandles_;
  delete boundsRect_;
}

void TppSelectionObject::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == sizingHandles_) sizingHandles_ = nullptr;
  if (AComponent == boundsRect_) boundsRect_ = nullptr;
  if (AComponent == selectionHandles_) selectionHandles_ = nullptr;
  if (AComponent == designControl_) designControl_ = nullptr;
  if (AComponent == component_) {
    component_ = nullptr;
    // The control is dropped along with its component, so no later call can pair it with a missing
    // component.
    if (designControl_) designControl_->RemoveFreeNotification(this);
    designControl_ = nullptr;
  }
}

void TppSelectionObject::SetWorkspace(TWinControl* aWorkspace) {
  workspace_ = aWorkspace;
  if (boundsRect_) boundsRect_->SetParent(aWorkspace);
  if (selectionHandles_) selectionHandles_->SetParent(aWorkspace);
}

// There is no early return for the same component: passing it again fetches its current design
// control and realigns the rectangle. Without a design control the rectangle stays where it was.
void TppSelectionObject::SetComponent(TppComponent* aComponent) {
  if (component_) component_->RemoveFreeNotification(this);
  if (designControl_) designControl_->RemoveFreeNotification(this);
  component_ = aComponent;
  designControl_ = aComponent ? aComponent->DesignControl() : nullptr;
  if (component_) component_->FreeNotification(this);
  if (designControl_) designControl_->FreeNotification(this);
  if (designControl_ && boundsRect_)
    boundsRect_->SetBounds(designControl_->Left(), designControl_->Top(), component_->spWidth(),
                           component_->spHeight());
}

TRect TppSelectionObject::Bounds() const { return boundsRect_ ? boundsRect_->BoundsRect() : TRect{0, 0, 0, 0}; }

void TppSelectionObject::SetHandleColor() {
  if (!sizingHandles_) return;
  TColor color = clBlack;
  if (designControl_) {
    const TColor controlColor = designControl_->Color();
    if (controlColor == clBlack || controlColor == clNavy) color = clWhite;
  }
  if (sizingHandles_->Color() != color) sizingHandles_->SetColor(color);
}

// Acts only on a change between none and some: to swap one set of handles for another, pass nil
// first. The field is cleared before ShowHandles so that the four marks are chosen.
void TppSelectionObject::SetSizingHandles(TppSizingHandles* aHandles) {
  if (!aHandles && sizingHandles_) {
    sizingHandles_->HideHandles();
    sizingHandles_->RemoveFreeNotification(this);
    sizingHandles_ = nullptr;
    ShowHandles(true);
  } else if (aHandles && !sizingHandles_) {
    if (selectionHandles_) selectionHandles_->HideHandles();
    sizingHandles_ = aHandles;
    sizingHandles_->FreeNotification(this);
    SetHandleColor();
    const TRect bounds = Bounds();
    sizingHandles_->ShowHandles(&bounds);
  }
}

// Marks and rectangle exclude each other, and sizing handles take precedence over the four marks.
// Hiding the marks does not bring the rectangle back.
void TppSelectionObject::ShowHandles(bool aShow) {
  if (!component_) return;
  if (aShow) {
    if (boundsRect_) boundsRect_->Hide();
    const TRect bounds = Bounds();
    if (sizingHandles_) {
      SetHandleColor();
      sizingHandles_->ShowHandles(&bounds);
    } else if (selectionHandles_) {
      selectionHandles_->ShowHandles(&bounds);
    }
  } else if (sizingHandles_) {
    sizingHandles_->HideHandles();
  } else if (selectionHandles_) {
    selectionHandles_->HideHandles();
  }
}

void TppSelectionObject::ShowBoundsRect(bool aShow) {
  if (!component_ || !boundsRect_) return;
  if (aShow) {
    ShowHandles(false);
    boundsRect_->BringToFront();
    boundsRect_->Show();
  } else {
    // The marks stay hidden here; the caller brings them back with ShowHandles(true).
    boundsRect_->Hide();
  }
}

void TppSelectionObject::ApplyBounds() {
  if (!enabled_ || !component_ || !boundsRect_) return;
  // The rectangle's top counts from the workspace, the component's from its band. With a band top
  // of 100, a rectangle at 130 gives the component 30; without a band, 130 is kept.
  const Integer bandTop = component_->Band() ? component_->Band()->GetSpTop() : 0;
  component_->SetSpBounds(boundsRect_->Left(), boundsRect_->Top() - bandTop, boundsRect_->Width(),
                          boundsRect_->Height());
}

void TppSelectionObject::UpdateBounds() {
  if (!enabled_ || !component_ || !designControl_ || !boundsRect_) return;
  boundsRect_->SetBounds(designControl_->Left(), designControl_->Top(), component_->spWidth(), component_->spHeight());
}

Byte TppSelectionObject::GetControlOptions() const {
  // A control of another class has no option bits, so the failed cast also yields 0.
  auto* control = dynamic_cast<TppDesignControl*>(designControl_);
  return control ? control->Options() : 0;
}

// This handler and the two below go straight to the rectangle and are not kept here, so without a
// rectangle they are dropped.
void TppSelectionObject::SetOnDragOver(const TDragOverEvent& aHandler) {
  if (boundsRect_) boundsRect_->OnDragOver = aHandler;
}

void TppSelectionObject::SetOnEndDrag(const TEndDragEvent& aHandler) {
  if (boundsRect_) boundsRect_->OnEndDrag = aHandler;
}

void TppSelectionObject::SetOnMouseUp(const TMouseEvent& aHandler) {
  if (boundsRect_) boundsRect_->OnMouseUp = aHandler;
}
