// Entry points for writing and reading components through streams in either form, the
// registry of component texts compiled into the program (forms and data modules built
// from their stored layouts), and the stream form of string lists (registered by the library's
// start-up, platform/components/ComponentsStartup.h).
#pragma once

#include "platform/components/Component.h"
#include "platform/components/ObjectText.h"
#include "platform/components/Reader.h"
#include "platform/components/Writer.h"

// Binary form. ReadComponent with Instance null creates the root from its class name
// (the caller owns it); either way the root read is returned.
void WriteComponent(TStream& Stream, TComponent* Instance);
void WriteDescendent(TStream& Stream, TComponent* Instance, TComponent* Ancestor);
TComponent* ReadComponent(TStream& Stream, TComponent* Instance = nullptr,
                          const std::function<void(TReader&)>& Setup = nullptr);
// Text form, through the binary form.
String ComponentToText(TComponent* Instance, TComponent* Ancestor = nullptr);
// Reads the text (the caller owns a created root); Setup may install reader hooks.
TComponent* ComponentFromText(const String& Text, TComponent* Instance = nullptr,
                              const std::function<void(TReader&)>& Setup = nullptr);
// Reads either form, whichever the stream holds at its position.
TComponent* ReadComponentAnyForm(TStream& Stream, TComponent* Instance = nullptr,
                                 const std::function<void(TReader&)>& Setup = nullptr);

// Component texts compiled into the program, found by name (usually the class name).
void RegisterResourceText(const String& Name, const String& Text);
// Takes the named text back (a library's finalisation); nothing when none is registered.
void UnregisterResourceText(const String& Name);
// Null when no text is registered under the name.
const String* FindResourceText(const String& Name);
// Reads the named text into Instance (created from the text's class when null).
// EResNotFound "Resource %s not found" when there is none.
TComponent* ReadComponentRes(const String& ResName, TComponent* Instance = nullptr);
// Builds Instance from the texts registered for its class and its ancestors below
// RootAncestor (the ancestors' layouts first). False when none of them has a text.
bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor);

KOVAR_DECLARE_EXCEPTION(EResNotFound, Exception);
