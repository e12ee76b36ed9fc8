/*
 * Works out where a window sits when centred on the screen, and loads compiled-in bitmaps by name.
 */
#include "report/foundation/WindowUtils.h"

#include "platform/gui/Screen.h"
#include "platform/runtime/MathUtils.h"

void ppGetCenteredPosition(Integer aHeight, Integer aWidth, Integer& aLeft, Integer& aTop) {
  // Halves survive until the final cut: (1365 - 400) / 2 gives 482. A window larger than the
  // screen gets a negative position.
  aLeft = static_cast<Integer>(Trunc(Screen->Width() / 2.0 - aWidth / 2.0));
  aTop = static_cast<Integer>(Trunc(Screen->Height() / 2.0 - aHeight / 2.0));
}

std::unique_ptr<TBitmap> ppLoadBitmap(const String& aResourceName) {
  const Byte* data = nullptr;
  size_t size = 0;
  // Only the existence check counts here; the bitmap loads itself by name.
  if (!FindGraphicResource(aResourceName, data, size)) return nullptr;
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromResourceName(aResourceName);
  return bitmap;
}
