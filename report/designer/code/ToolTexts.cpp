/*
 * Turns scripting members into the texts the toolbox shows, and selected list items into script
 * code. The property list asks for a member's type and value text while it is built. For a drag,
 * CreateDragText looks at the list's builder and returns the matching text maker, whose GetText
 * reads the selection at the time of the call. TraPropertyDragDrop decides by the type text too,
 * so a change to those words also changes what is dragged.
 */
#include "report/designer/code/ToolTexts.h"

#include "report/designer/code/CodeExplorerViews.h"
#include "report/designer/code/ToolBuilders.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Field.h"
#include "report/foundation/Communicator.h"
#include "report/script/CallValues.h"
#include "report/script/ClassManager.h"
#include "report/script/LangInfo.h"
#include "report/script/ObjectValues.h"
#include "report/script/TypedValues.h"

String raMemberTypeText(const TraPropRec& aRec) {
  // Arrays and constructors are tested first, so an indexed property that yields objects reads
  // "Array" and not its class name.
  if (aRec.IsArray) return "Array";
  if (aRec.IsConstructor) return "Constructor";
  if ((aRec.DataType == daClass || aRec.DataType == daMethod) && aRec.ClassType && !aRec.Params)
    return aRec.ClassType->ClassName();
  if (aRec.DataType == daEnum) return aRec.EnumTypeName;
  return raDataTypeToString(aRec.DataType);
}

namespace {

String ReadValueText(TObject* aObject, const TraPropRec& aRec) {
  TraValue* made = nullptr;
  if (!TraClassManager::CreateMemberValue(aObject->ClassType(), aRec.Name, made) || !made) return String();
  // The class manager hands over a value made for this member; from here on it is freed on every
  // way out.
  std::unique_ptr<TraValue> value(made);
  if (dynamic_cast<TraProgramCallValue*>(value.get())) return String();
  if (!TraClassManager::GetPropValue(aObject, aRec.Name, value.get())) return String();
  // An object reference is shown by the user name of what it points to. An empty reference, or an
  // object that is no communicator, shows nothing.
  if (auto* reference = dynamic_cast<TraObjectResolver*>(value.get())) {
    auto* communicator = dynamic_cast<TppCommunicator*>(reference->GetObject());
    return communicator ? communicator->UserName() : String();
  }
  // A null variant is caught before its display text is asked for.
  if (auto* variant = dynamic_cast<TraVariantValue*>(value.get()))
    if (variant->Value().IsNull()) return String();
  return value->GetDisplayText();
}

}  // namespace

String raMemberValueText(TObject* aObject, const TraPropRec& aRec) {
  if (!aObject || aRec.DataType == daUnknown) return String();
  // A method shows its declaration and is not called, since showing the list must not run it.
  if (aRec.DataType == daMethod) return TraClassManager::GetMethodDeclaration(aObject->ClassType(), aRec.Name);
  // A getter may fail on an object still being built; the toolbox then shows no value.
  try {
    return ReadValueText(aObject, aRec);
  } catch (...) {
    return String();
  }
}

// ---- drag texts ----

String TraFieldDragDrop::GetText() {
  TListItem* item = ListView() ? ListView()->Selected() : nullptr;
  auto* field = item ? dynamic_cast<TppField*>(static_cast<TObject*>(item->Data())) : nullptr;
  TppDataPipeline* pipeline = field ? field->GetDataPipeline() : nullptr;
  // Covers three cases at once: nothing selected, item data that is no field, and a field without
  // a pipeline.
  if (!pipeline) return String();
  // A pipeline Orders and a field alias Amount give Orders['Amount'].
  return pipeline->UserName() + "['" + field->FieldAlias() + "']";
}

String TraPropertyDragDrop::GetText() {
  TListItem* item = ListView() ? ListView()->Selected() : nullptr;
  auto* object = item ? static_cast<TObject*>(item->Data()) : nullptr;
  if (!object) return String();
  const String name = item->Caption();
  TraPropRec rec;
  const bool known = TraClassManager::GetPropRec(object->ClassType(), name, rec);
  const String type = known ? raMemberTypeText(rec) : String();
  // A method that returns an object and takes no parameters has its class name as type text, so it
  // is not among these and is inserted by its bare name.
  const bool declared = type == "Method" || type == "Array" || type == "Constructor";
  const String member = declared ? TraClassManager::GetPropDeclaration(object->ClassType(), name) : name;
  // A constructor is called on the class, so the class name stands where other members have the
  // object's name.
  if (known && rec.IsConstructor) return object->ClassName() + "." + member;
  String owner;
  if (auto* communicator = dynamic_cast<TppCommunicator*>(object)) owner = communicator->UserName();
  else if (auto* component = dynamic_cast<TComponent*>(object)) owner = component->Name();
  return owner + "." + member;
}

String TraLanguageDragDrop::GetText() {
  auto* list = dynamic_cast<TraReportListView*>(ListView());
  auto* builder = list ? dynamic_cast<TraLanguageListBuilder*>(list->Builder()) : nullptr;
  TraLangInfoRec rec;
  // GetItemInfo also fails for an empty selection, so that case gives an empty text too.
  if (!builder || !builder->GetItemInfo(list->Selected(), rec)) return String();
  return rec.Template;
}

std::unique_ptr<TraToolDragDrop> CreateDragText(TObject* aListView) {
  auto* list = dynamic_cast<TppReportListView*>(aListView);
  TppListBuilder* builder = list ? list->Builder() : nullptr;
  // Tests for the base class, so the toolbox's own field list and a plain one both match. A null
  // builder fails all three casts and ends in null.
  if (dynamic_cast<TppFieldListBuilder*>(builder)) return std::make_unique<TraFieldDragDrop>(list);
  if (dynamic_cast<TraPropertyListBuilder*>(builder)) return std::make_unique<TraPropertyDragDrop>(list);
  if (dynamic_cast<TraLanguageListBuilder*>(builder)) return std::make_unique<TraLanguageDragDrop>(list);
  return nullptr;
}
