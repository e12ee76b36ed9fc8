/*
 * Connects the text search classes to the preview through a set of registries, and takes them out
 * again. Each registry is keyed in its own way: the forms by the abstract dialog class, the
 * highlighters by draw command class, while the search preview and the toolbox are removed without
 * naming one. The two functions mirror each other, so an entry added to one needs its counterpart
 * in the other.
 */
#include "report/preview/TextSearchRegistration.h"

#include <memory>

#include "report/foundation/DrawCommands.h"
#include "report/foundation/DrawRichText.h"
#include "report/foundation/Forms.h"
#include "report/preview/Preview.h"
#include "report/preview/TextSearchEngine.h"
#include "report/preview/TextSearchHighlighters.h"
#include "report/preview/TextSearchPreview.h"
#include "report/preview/TextSearchRichText.h"
#include "report/preview/TextSearchSettingsDialog.h"
#include "report/preview/TextSearchToolbox.h"

void ppRegisterTextSearch() {
  TppPreviewPlugIn::RegisterSearchPreview(TppTextSearchPreview::StaticClass());
  RegisterReplaceableForm(TppCustomTextSearchSettingsDialog::StaticClass(), TppTextSearchSettingsDialog::StaticClass());
  TppTextSearchEngineRegistry::Register<TppTextSearchRichTextEngine>();
  // Plain text and rich text need separate entries because their highlighters work differently:
  // the rich-text one recolours the command's own stream.
  TppTextSearchDrawCommandHighlightRegistry::RegisterHighlighter(TppDrawText::StaticClass(),
                                                                 TppTextSearchSelectionHighlighter::StaticClass());
  TppTextSearchDrawCommandHighlightRegistry::RegisterHighlighter(TppDrawRichText::StaticClass(),
                                                                 TppTextSearchRichTextHighlighter::StaticClass());
  // Ownership of the toolbox moves to the registry, from which the rich-text engine fetches it for
  // its searches.
  TppTextSearchToolboxRegistry::RegisterToolbox(std::make_unique<TppTextSearchToolbox>());
}

void ppUnregisterTextSearch() {
  TppPreviewPlugIn::UnRegisterSearchPreview();
  UnregisterReplaceableForm(TppCustomTextSearchSettingsDialog::StaticClass());
  TppTextSearchEngineRegistry::UnRegister(TppTextSearchRichTextEngine::StaticClass());
  TppTextSearchDrawCommandHighlightRegistry::UnRegisterHighlighter(TppDrawText::StaticClass(),
                                                                   TppTextSearchSelectionHighlighter::StaticClass());
  TppTextSearchDrawCommandHighlightRegistry::UnRegisterHighlighter(TppDrawRichText::StaticClass(),
                                                                   TppTextSearchRichTextHighlighter::StaticClass());
  TppTextSearchToolboxRegistry::UnRegisterToolbox();
}
