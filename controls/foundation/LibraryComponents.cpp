#include "controls/foundation/LibraryComponents.h"

#include "platform/components/ClassRegistry.h"

namespace {

struct LibraryComponentsRegistration {
  LibraryComponentsRegistration() { RegisterClass(TwwDataSource::StaticClass()); }
  ~LibraryComponentsRegistration() { UnRegisterClass(TwwDataSource::StaticClass()); }
} libraryComponentsRegistration;

}  // namespace

TwwDataSource::~TwwDataSource() = default;

void TwwFormPosition::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TwwFormPosition*>(Source);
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
