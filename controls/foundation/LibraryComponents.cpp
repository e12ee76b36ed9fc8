/*
 * Registers the data source class for streaming, and copies and publishes the four numbers of a
 * form's place.
 */
#include "controls/foundation/LibraryComponents.h"

#include "controls/foundation/ControlsFoundationRegistrations.h"
#include "platform/components/ClassRegistry.h"

TwwDataSource::~TwwDataSource() = default;

void TwwFormPosition::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TwwFormPosition*>(Source);
  // The numbers are copied directly, past the setters, and only from another TwwFormPosition; a
  // null or a different class is left to the inherited Assign.
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  left_ = other->left_;
  top_ = other->top_;
  width_ = other->width_;
  height_ = other->height_;
}

void TwwFormPosition::Publish(TPublisher<TwwFormPosition>& p) {
  p.Property("Left", &TwwFormPosition::Left, &TwwFormPosition::SetLeft);
  p.Property("Top", &TwwFormPosition::Top, &TwwFormPosition::SetTop);
  p.Property("Width", &TwwFormPosition::Width, &TwwFormPosition::SetWidth);
  p.Property("Height", &TwwFormPosition::Height, &TwwFormPosition::SetHeight);
}

void RegisterLibraryComponentsClasses() {
  RegisterClass(TwwDataSource::StaticClass());
}

void UnregisterLibraryComponentsClasses() {
  UnRegisterClass(TwwDataSource::StaticClass());
}
