/*
 * Registers the ruler marker pictures and the rich-text classes from the initializer of a
 * function-local static, so the first call does the work and later ones nothing.
 */
#include "controls/composite/RichEditClasses.h"

#include "controls/composite/CustomRichEdit.h"
#include "controls/composite/RichEditDialogs.h"
#include "controls/composite/TrackIcon.h"
#include "platform/components/ClassRegistry.h"

void RegisterRichEditClasses() {
  static const bool registered = [] {
    RegisterRulerMarkerPictures();
    RegisterClass(TwwTrackIcon::StaticClass());
    RegisterClass(TwwCustomRichEdit::StaticClass());
    RegisterRichEditDialogClasses();
    return true;
  }();
  (void)registered;
}
