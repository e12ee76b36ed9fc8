// Records drawing as if on a device of the given resolution, so that text is laid out in the
// recording exactly as that device (a printer, usually) lays it out.
#pragma once

#include "platform/gui/DeviceCaps.h"
#include "platform/gui/Metafile.h"

class TppReferenceMetafileCanvas : public TMetafileCanvas {
 public:
  TppReferenceMetafileCanvas(TMetafile* aMetafile, Integer aDpiX, Integer aDpiY)
      : TMetafileCanvas(aMetafile, nullptr), dpiX_(aDpiX), dpiY_(aDpiY) {}
  Integer DeviceCaps(Integer index) override {
    if (index == LOGPIXELSX) return dpiX_;
    if (index == LOGPIXELSY) return dpiY_;
    return TMetafileCanvas::DeviceCaps(index);
  }

 private:
  Integer dpiX_, dpiY_;
};
