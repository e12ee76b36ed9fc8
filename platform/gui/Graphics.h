// The whole drawing layer in one include: colours, tools, canvas, raster operations, device
// capabilities, text functions, bitmaps, JPEG, metafiles, icons and pictures.
#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/FontMapping.h"
#include "platform/gui/Geometry.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/Picture.h"
#include "platform/gui/QtImageGraphic.h"
#include "platform/gui/RasterOps.h"
#include "platform/gui/TextDrawing.h"
