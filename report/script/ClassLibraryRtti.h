// Scripting descriptions of the class library's classes that scripts meet through component
// properties: lists, string lists, fonts, pictures, graphics, bitmaps and forms. All eight are
// registered when the program starts and unregistered when it ends.
#pragma once

#include "report/foundation/ScriptRtti.h"

// While set, LoadFromFile and SaveToFile of these descriptions answer false without touching a
// file. Only the compiler's fuzz target sets it, so fuzzed names never reach the file system.
class TraScriptFileAccess {
 public:
  // Takes no object or script, so one switch holds for all these descriptions at once; whoever
  // sets it to true must set it back before scripts can load or save files again.
  static void SetBlocked(bool blocked);
  static bool Blocked();
};

// SetPropValue is not overridden, so a plain write to a list member ends in the version inherited
// from TraTObjectRTTI. An indexed property is assigned another way, through CallMethod with get
// false.
class TraTListRTTI : public TraTObjectRTTI {
  KOVAR_CLASS(TraTListRTTI, TraTObjectRTTI)
  TraTListRTTI() = default;

  void GetPropList(TClass aClass, TraPropList* list) const override;
  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  // TraClassManager passes params whose entries point at buffers of their own types, with the
  // result in the last entry. With get true that entry receives the answer; with get false it
  // holds the value to assign to an indexed property. The object may be null when a constructor
  // runs.
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  // The pointer leads to the buffer slot chosen by the DataType in the member's TraPropRec, so
  // what is written through it must have exactly that type.
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
};

class TraTStringsRTTI : public TraTPersistentRTTI {
  KOVAR_CLASS(TraTStringsRTTI, TraTPersistentRTTI)
  TraTStringsRTTI() = default;

  void GetPropList(TClass aClass, TraPropList* list) const override;
  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  // The value arrives already converted to the member's described type and is read by that type;
  // the answer becomes the answer of TraClassManager::SetPropValue.
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// Every query is overridden again, so a member described by TraTStringsRTTI is reached here only
// as far as these overrides pass the question on to it.
class TraTStringListRTTI : public TraTStringsRTTI {
  KOVAR_CLASS(TraTStringListRTTI, TraTStringsRTTI)
  TraTStringListRTTI() = default;

  void GetPropList(TClass aClass, TraPropList* list) const override;
  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// A font brings no methods of its own: CallMethod and GetParams stay those of TraTPersistentRTTI.
class TraTFontRTTI : public TraTPersistentRTTI {
  KOVAR_CLASS(TraTFontRTTI, TraTPersistentRTTI)
  TraTFontRTTI() = default;

  void GetPropList(TClass aClass, TraPropList* list) const override;
  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// Methods are answered here, while GetPropValue and SetPropValue are inherited. A plain property
// added to GetPropRec needs those two as well, or its reads and writes reach the parent's
// versions.
class TraTPictureRTTI : public TraTPersistentRTTI {
  KOVAR_CLASS(TraTPictureRTTI, TraTPersistentRTTI)
  TraTPictureRTTI() = default;

  void GetPropList(TClass aClass, TraPropList* list) const override;
  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
};

class TraTGraphicRTTI : public TraTPersistentRTTI {
  KOVAR_CLASS(TraTGraphicRTTI, TraTPersistentRTTI)
  TraTGraphicRTTI() = default;

  void GetPropList(TClass aClass, TraPropList* list) const override;
  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// TransparentColor is described as an integer: a colour is 32 bits, which the one-byte form of
// an enumerated member would cut.
class TraTBitmapRTTI : public TraTGraphicRTTI {
  KOVAR_CLASS(TraTBitmapRTTI, TraTGraphicRTTI)
  TraTBitmapRTTI() = default;

  void GetPropList(TClass aClass, TraPropList* list) const override;
  TClass RefClass() const override;
  // One byte would keep only the low eight bits of a colour: $FF8040 would come back as $40.
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// Calls on a form go to the CallMethod inherited from TraTComponentRTTI; this class overrides only
// the plain reads and writes.
class TraTCustomFormRTTI : public TraTComponentRTTI {
  KOVAR_CLASS(TraTCustomFormRTTI, TraTComponentRTTI)
  TraTCustomFormRTTI() = default;

  void GetPropList(TClass aClass, TraPropList* list) const override;
  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// Registers the eight descriptions (done at start-up; repeating it changes nothing).
void raRegisterClassLibraryRTTI();
// TraClassManager looks a description up anew for each request and keeps no pointer to it, so it
// holds nothing stale after this.
void raUnregisterClassLibraryRTTI();
