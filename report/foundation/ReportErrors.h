// The report writer's exception family. Each area raises the class that names it.
#pragma once
#include "platform/runtime/Exceptions.h"

// A handler for this class catches every other exception declared here, so handlers for the
// narrower classes must come before it.
KOVAR_DECLARE_EXCEPTION(EDozudoDeduzuvError, Exception);
KOVAR_DECLARE_EXCEPTION(EPrintError, EDozudoDeduzuvError);
KOVAR_DECLARE_EXCEPTION(EDataError, EDozudoDeduzuvError);
KOVAR_DECLARE_EXCEPTION(EDesignError, EDozudoDeduzuvError);
KOVAR_DECLARE_EXCEPTION(ECodeError, EDozudoDeduzuvError);
KOVAR_DECLARE_EXCEPTION(EInvalidPropertyError, EDozudoDeduzuvError);
KOVAR_DECLARE_EXCEPTION(ETemplateLoadError, EDozudoDeduzuvError);
KOVAR_DECLARE_EXCEPTION(ETemplateSaveError, EDozudoDeduzuvError);
KOVAR_DECLARE_EXCEPTION(EInvalidTemplateError, EDozudoDeduzuvError);
KOVAR_DECLARE_EXCEPTION(EOutlineError, EDozudoDeduzuvError);
KOVAR_DECLARE_EXCEPTION(EParameterError, EDozudoDeduzuvError);
KOVAR_DECLARE_EXCEPTION(EBackgroundPrintError, EDozudoDeduzuvError);
// Also caught as EBackgroundPrintError; code that treats a timeout differently has to catch it
// first.
KOVAR_DECLARE_EXCEPTION(EBackgroundPrintTimeoutError, EBackgroundPrintError);
KOVAR_DECLARE_EXCEPTION(ESearchError, EDozudoDeduzuvError);
KOVAR_DECLARE_EXCEPTION(ESearchPreviewError, ESearchError);
KOVAR_DECLARE_EXCEPTION(ESearchEngineError, ESearchError);
KOVAR_DECLARE_EXCEPTION(ESearchHighlightError, ESearchError);
// Derives from ESearchError directly, so a handler for ESearchHighlightError does not catch it,
// while one for ESearchError does.
KOVAR_DECLARE_EXCEPTION(ERichTextHighlightError, ESearchError);
