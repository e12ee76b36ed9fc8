#include "report/crosstab/design/CrossTabDesignStartup.h"

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Bitmap.h"
#include "platform/runtime/StartupCount.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/CrossTabStartup.h"
#include "report/crosstab/design/CrossTabDesignerForm.h"
#include "report/crosstab/design/CrossTabGlyphs.h"
#include "report/crosstab/design/CrossTabWizard.h"
#include "report/designer/window/DesignerStartup.h"
#include "report/engine/ComponentRegistry.h"

namespace {

// "TPPCROSSTAB": a PNG file, 16 x 16 pixels, 8-bit RGB: dark grey (#404040) lines on the
// edges and at 5 and 10 pixels each way, light blue (#C0D8F0) heading cells along the top and
// the left, white cells elsewhere.
const Byte kCrossTabGlyph[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x91, 0x68,
    0x36, 0x00, 0x00, 0x00, 0x26, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x70, 0x20, 0x11, 0x30,
    0x00, 0xf1, 0x81, 0x1b, 0x1f, 0xe0, 0x88, 0x20, 0x77, 0x90, 0x6a, 0xa0, 0xd4, 0xd3, 0xff, 0x91,
    0x00, 0x26, 0x77, 0x90, 0x6a, 0x18, 0xf5, 0x34, 0x21, 0x00, 0x00, 0xd1, 0x84, 0xdd, 0xd0, 0xf4,
    0xc0, 0xc6, 0x79, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

constinit TStartupCount gStarts;

}  // namespace

void InitializeCrossTabDesignLibrary() {
  gStarts.Start([] {
    InitializeDesignerLibrary();
    InitializeCrossTabLibrary();
    RegisterReportComponent(TppCrossTab::StaticClass(), "Advanced Components", 2, nullptr, String(), 695);
    // The pictures stay registered for good: they are read-only data of the program.
    RegisterGraphicResource("TPPCROSSTAB", kCrossTabGlyph, sizeof kCrossTabGlyph);
    RegisterCrossTabDesignGlyphs();
    RegisterCrossTabDesignerForm();
    RegisterWizard(ppWizardClass<TppCrossTabWizard>());
  });
}

void FinalizeCrossTabDesignLibrary() {
  gStarts.Stop([] {
    UnregisterWizard(ppWizardClass<TppCrossTabWizard>());
    UnregisterCrossTabDesignerForm();
    // Taking the palette entry out takes the class out of the streams too; it is the crosstab
    // library's to remove, at its own last shutdown, which a program may not have reached.
    UnRegisterReportComponent(TppCrossTab::StaticClass());
    RegisterClass(TppCrossTab::StaticClass());
    FinalizeCrossTabLibrary();
    FinalizeDesignerLibrary();
  });
}
