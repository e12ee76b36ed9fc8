// The registry of data view classes as the data workspace reads it: which classes users may
// create, which of them serve a session, and the session types they bring. The list itself
// (report/dataaccess/DataViewClasses.h) has its own lock; a concrete view class registers
// itself. A list entry carries its class as a class object (daDataViewClassObject).
//
// The list of view classes (GetDataViewClassList, the model's locked TdaDataViewClassList) read as
// the workspace needs it: the available classes, those of a session, and the session type names the
// classes bring. A view class's class functions (SessionClass, ClassIsAvailable) are answered by a
// prototype made and freed on the spot. A class stands in a string list as a
// TdaDataViewClassObject, one per class, never freed; it is a template class reference of the New
// items gallery (TppTemplateClassInfo) as well, so the gallery shows a view class by its caption
// (the class name) and the picture "DANODATAVIEW" (DataViewGlyph.cpp, drawn in code and registered
// at start-up for the rest of the run).
#pragma once

#include "platform/runtime/StringList.h"
#include "report/dataaccess/DataViewClasses.h"
#include "report/foundation/Forms.h"

// A class reference that can stand as a list entry's object: one per class, never freed. It
// is a template class of the New items gallery as well, so the gallery shows a view class by
// its caption and picture (TdaCustomDataView::ClassDescription, ClassGlyph).
class TdaDataViewClassObject : public TppTemplateClassInfo {
  KOVAR_CLASS(TdaDataViewClassObject, TppTemplateClassInfo)
  explicit TdaDataViewClassObject(TClass aClass);
};

// The entry object of a class, made on first use; null for null.
TObject* daDataViewClassObject(TClass aClass);
// The class an entry object stands for; null for any other object.
TClass daDataViewClassOf(TObject* aObject);

TdaDataViewClassList& GetDataViewClassList();
// The registered classes that are available, in registration order; text the class name.
void GetAvailableDataViewClasses(TStrings* aList);
// The available classes whose session class is the given one.
void GetDataViewClassesForSession(TClass aSessionClass, TStrings* aList);
// Clears the list, then adds each registered class's session type name once (from the last
// class to the first) with its session class as an entry object (daDataViewClassOf gives it).
void GetSessionTypeNames(TStrings* aList);

// A view class's class functions, answered by a prototype made and freed here.
TClass daDataViewSessionClass(TClass aDataViewClass);
bool daDataViewClassIsAvailable(TClass aDataViewClass);
