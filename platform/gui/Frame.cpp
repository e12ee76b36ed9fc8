/*
 * The constructor sets a frame's defaults, and InitInline then reads the stored layout over them.
 */
#include "platform/gui/Frame.h"

#include "platform/components/ComponentStreams.h"

TCustomFrame::TCustomFrame(TComponent* AOwner) : TCustomControl(AOwner) {
  controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 320, 240);
}

void TCustomFrame::AfterConstruction() {
  // A frame read from a form's stream is built by the reader, through InitInline.
  if (!IsLoading()) InitInline();
}

void TCustomFrame::InitInline() {
  // The two base classes have no layout, so creating one of them directly has to return here
  // instead of raising EResNotFound.
  if (ClassType() == TCustomFrame::StaticClass() || ClassType() == TFrame::StaticClass()) return;
  if (!InitInheritedComponent(this, TCustomFrame::StaticClass()))
    throw EResNotFound("Resource " + ClassName() + " not found");
}

void TCustomFrame::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TCustomControl::GetChildren(Proc, Root);
  // Under another root, such as a form embedding the frame, the parentless components are left
  // out.
  if (Root != this) return;
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (!c->HasParent()) Proc(c);
  }
}

void TCustomFrame::Publish(TPublisher<TCustomFrame>&) {}

void TCustomFrame::Paint() {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}
