/*
 * Answers questions about the registered data view classes by creating a short-lived instance of
 * each class and asking it. The listing functions clear the caller's list, walk the registered
 * classes and add an entry for each one that qualifies. An entry's object is the shared class
 * object from daDataViewClassObject, and daDataViewClassOf turns it back into a class.
 */
#include "report/dataaccess/design/DataViewClassRegistry.h"

#include <map>
#include <memory>
#include <mutex>

#include "report/dataaccess/DataView.h"
#include "report/dataaccess/Session.h"

namespace {

// Gives null for a null class, one that cannot be created, or one that is not a data view, so
// callers must test the result. The InheritsFrom check is what makes the static_cast below valid.
std::unique_ptr<TdaCustomDataView> Prototype(TClass aDataViewClass) {
  if (!aDataViewClass || !aDataViewClass->CanCreate()) return nullptr;
  if (!aDataViewClass->InheritsFrom(TdaCustomDataView::StaticClass())) return nullptr;
  return std::unique_ptr<TdaCustomDataView>(static_cast<TdaCustomDataView*>(aDataViewClass->NewInstance(nullptr)));
}

void AddClass(TStrings* aList, TClass aClass) { aList->AddObject(aClass->ClassName(), daDataViewClassObject(aClass)); }

}  // namespace

TdaDataViewClassObject::TdaDataViewClassObject(TClass aClass)
    : TppTemplateClassInfo(aClass, &TdaCustomDataView::ClassDescription, &TdaCustomDataView::ClassGlyph) {}

TObject* daDataViewClassObject(TClass aClass) {
  if (!aClass) return nullptr;
  static std::mutex lock;
  static std::map<TClass, std::unique_ptr<TdaDataViewClassObject>> objects;
  std::lock_guard guard(lock);
  // The lookup inserts an empty pointer for a new class, which the next line fills. The lock
  // covers both steps, so two threads cannot each make an object for one class.
  auto& object = objects[aClass];
  if (!object) object = std::make_unique<TdaDataViewClassObject>(aClass);
  return object.get();
}

TClass daDataViewClassOf(TObject* aObject) {
  auto* object = dynamic_cast<TdaDataViewClassObject*>(aObject);
  return object ? object->Class : nullptr;
}

TdaDataViewClassList& GetDataViewClassList() { return TdaDataViewClassList::Instance(); }

TClass daDataViewSessionClass(TClass aDataViewClass) {
  std::unique_ptr<TdaCustomDataView> view = Prototype(aDataViewClass);
  return view ? view->SessionClass() : nullptr;
}

bool daDataViewClassIsAvailable(TClass aDataViewClass) {
  std::unique_ptr<TdaCustomDataView> view = Prototype(aDataViewClass);
  return view && view->ClassIsAvailable();
}

void GetAvailableDataViewClasses(TStrings* aList) {
  aList->Clear();
  for (TClass cls : GetDataViewClassList().Classes())
    if (daDataViewClassIsAvailable(cls)) AddClass(aList, cls);
}

void GetDataViewClassesForSession(TClass aSessionClass, TStrings* aList) {
  aList->Clear();
  for (TClass cls : GetDataViewClassList().Classes()) {
    std::unique_ptr<TdaCustomDataView> view = Prototype(cls);
    if (view && view->SessionClass() == aSessionClass && view->ClassIsAvailable()) AddClass(aList, cls);
  }
}

void GetSessionTypeNames(TStrings* aList) {
  aList->Clear();
  const std::vector<TClass> classes = GetDataViewClassList().Classes();
  for (auto cls = classes.rbegin(); cls != classes.rend(); ++cls) {
    TClass sessionClass = daDataViewSessionClass(*cls);
    if (!sessionClass || !sessionClass->CanCreate()) continue;
    std::unique_ptr<TObject> object(sessionClass->NewInstance(nullptr));
    auto* session = dynamic_cast<TdaSession*>(object.get());
    if (!session) continue;
    const String name = session->GetSessionTypeName();
    // Several view classes can share a session type, so a name already present is skipped. The
    // walk runs backwards, so the class registered last supplies the entry, and the object stands
    // for the session class, not the view class.
    if (aList->IndexOf(name) < 0) aList->AddObject(name, daDataViewClassObject(sessionClass));
  }
}
