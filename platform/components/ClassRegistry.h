// The registry of classes by name, from which streams and by-name lookups create objects,
// and the process-wide name-space lock held around registration, lookups and loading.
#pragma once

#include <initializer_list>

#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/SyncObjects.h"

// Registers a class under its own name (case-insensitive). Registering a different class
// under a taken name raises EFilerError "A class named %s already exists".
void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
// A further name under which a class is found (legacy class names in old streams).
void RegisterClassAlias(TClass cls, const String& alias);
void UnRegisterClass(TClass cls);
// Null when no class is registered under the name.
TClass GetClass(const String& className);
// EClassNotFound "Class %s not found" when no class is registered under the name.
TClass FindClass(const String& className);

template <class... T>
void RegisterClassesOf() {
  (RegisterClass(T::StaticClass()), ...);
}

// The lock around class registration, component names and stream loading.
TMultiReadExclusiveWriteSynchronizer& GlobalNameSpace();

// Holds the global name space for writing for the life of the guard.
class TNameSpaceWriteGuard {
 public:
  TNameSpaceWriteGuard() { GlobalNameSpace().BeginWrite(); }
  ~TNameSpaceWriteGuard() { GlobalNameSpace().EndWrite(); }
  TNameSpaceWriteGuard(const TNameSpaceWriteGuard&) = delete;
  TNameSpaceWriteGuard& operator=(const TNameSpaceWriteGuard&) = delete;
};
