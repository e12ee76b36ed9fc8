// The enumeration types whose value names scripts may use, by type name.
#pragma once
#include "platform/components/TypInfo.h"
#include "platform/runtime/StringList.h"

// Adds the type, or replaces the type information of a name already listed (keeping its place).
void ppRegisterEnumType(const String& typeName, const TTypeInfo* typeInfo);
void ppUnregisterEnumType(const String& typeName);
// The registry: type names with their type information as the object (not owned).
TStringList& ppEnumTypeList();
// Whether a type of that name (ignoring case) is registered; without a search of the list.
bool ppIsEnumTypeName(const String& typeName);
// The name of a value when the type is registered; otherwise the name is left as it was.
void ppEnumValueNameOf(const String& typeName, Integer ordinal, String& name);
// Which registered type has a value of that name (ignoring case; the type registered first
// wins). The value names are gathered again after a type is registered or unregistered.
bool ppLookupEnumValue(const String& valueName, String& typeName, Integer& ordinal);
// Registers the report writer's own types; the library's start-up calls it, and a second call
// finds them listed.
void ppRegisterStandardEnumTypes();
