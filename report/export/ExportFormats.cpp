// The writers' start of a document: the base's document state, then their own options from
// the writer's copy of the global set, and the item filter from those options.
#include "report/export/ExportFormats.h"

namespace {

void TakeOptions(TExtraFormat& writer, TExtraFormatOptions& own, TExtraFormatOptions* entry) {
  own.AssignFrom(entry);
  writer.ItemsToExport = own.ItemsToExport;
}

}  // namespace

void TGraphicFormat::BeginDocument() {
  inherited::BeginDocument();
  TakeOptions(*this, *options_, GlobalOptions()->Graphic());
}
