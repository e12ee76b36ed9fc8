/*
 * Lets report scripts read, change and call rich-text components by name. The list methods
 * announce the names, GetPropRec gives the type of a name and GetParams its parameters, and
 * GetPropValue, SetPropValue and CallMethod then act on the live component through untyped buffers
 * whose layout must match the announced type. Names are compared without regard to case, and
 * whatever a description does not recognise goes on to the inherited one. The data rich text's
 * description adds a single property and leaves the rest to its parent. RegisterRichTextRtti hands
 * both descriptions to the script's registry.
 */
#include "report/engine/RichTextRtti.h"

#include "platform/runtime/Files.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/Strings.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/engine/RichText.h"
#include "report/engine/ScriptValues.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/RichTextEngine.h"
#include "report/foundation/ScriptParams.h"

namespace {

// Listing, GetPropRec and CallMethod all work from this table. A name added here also needs its
// own branches in GetParams and CallMethod: without one, CallMethod would fall through to its
// stream part and save the text into whatever stream it was given.
const char* const kMethods[] = {"FindText", "LoadFromFile", "LoadFromRTFStream", "SaveToFile", "SaveToRTFStream"};

bool IsMethod(const String& name) {
  for (const char* method : kMethods)
    if (SameText(name, method)) return true;
  return false;
}

}  // namespace

TClass TraTppCustomRichTextRTTI::RefClass() const { return TppCustomRichText::StaticClass(); }

// The inherited names come first, and a name already in the list is not added again, so a
// description further down the class chain can repeat one without creating a duplicate.
void TraTppCustomRichTextRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  // ppAddScriptNames accepts a null list, but the method loop below dereferences it.
  if (!list) return;
  ppAddScriptNames(list, {"EndCharPos", "StartCharPos", "RichText", "RichTextStream", "Paragraph", "SelAttributes", "PlainText",
                  "SelLength", "SelStart", "SelText"});
  for (const char* method : kMethods)
    if (list->IndexOf(method) < 0) list->AddMethod(method);
}

void TraTppCustomRichTextRTTI::GetEventList(TClass aClass, TraPropList* list) const {
  inherited::GetEventList(aClass, list);
  ppAddScriptNames(list, {"OnGetRichText"});
}

// The Boolean passed to PropToRec and ClassPropToRec is true for the names SetPropValue has no
// branch for, and false for RichText, SelLength, SelStart and SelText, which it can write. Keep
// the two in step when a property becomes writable. Returning true means the record was filled
// here.
bool TraTppCustomRichTextRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "EndCharPos") || SameText(name, "StartCharPos")) PropToRec(name, daInteger, true, rec);
  else if (SameText(name, "RichText")) PropToRec("RichText", daString, false, rec);
  else if (SameText(name, "RichTextStream")) ClassPropToRec("RichTextStream", TMemoryStream::StaticClass(), true, rec);
  else if (SameText(name, "Paragraph")) ClassPropToRec("Paragraph", TParaAttributes::StaticClass(), true, rec);
  else if (SameText(name, "SelAttributes")) ClassPropToRec("SelAttributes", TTextAttributes::StaticClass(), true, rec);
  else if (SameText(name, "PlainText")) PropToRec("PlainText", daString, true, rec);
  else if (SameText(name, "SelLength") || SameText(name, "SelStart")) PropToRec(name, daInteger, false, rec);
  else if (SameText(name, "SelText")) PropToRec("SelText", daString, false, rec);
  else if (SameText(name, "OnGetRichText")) EventToRec("OnGetRichText", ppEvent::ComponentGetText, true, rec);
  else if (IsMethod(name)) MethodToRec(name, true, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// The order of the AddParam calls is a contract with CallMethod, which reads the values by index:
// for FindText, SearchStr is 0, MatchCase is 4 and Result is 5. The caller owns the returned list.
std::unique_ptr<TraParamList> TraTppCustomRichTextRTTI::GetParams(const String& name) const {
  auto params = std::make_unique<TraParamList>();
  if (SameText(name, "OnGetRichText")) {
    // The last argument is true here and false for the method parameters below; TppGetTextEvent
    // passes Text by reference, so a handler can replace it.
    params->AddParam("Text", daString, nullptr, String(), false, true);
  } else if (SameText(name, "FindText")) {
    params->AddParam("SearchStr", daString, nullptr, String(), false, false);
    params->AddParam("StartPos", daInteger, nullptr, String(), false, false);
    params->AddParam("Length", daInteger, nullptr, String(), false, false);
    params->AddParam("WholeWord", daBoolean, nullptr, String(), false, false);
    params->AddParam("MatchCase", daBoolean, nullptr, String(), false, false);
    params->AddParam("Result", daInteger, nullptr, String(), false, false);
  } else if (SameText(name, "LoadFromFile") || SameText(name, "SaveToFile")) {
    params->AddParam("aFileName", daString, nullptr, String(), false, false);
  } else if (SameText(name, "LoadFromRTFStream") || SameText(name, "SaveToRTFStream")) {
    params->AddParam("aStream", daClass, TStream::StaticClass(), String(), false, false);
  } else {
    return inherited::GetParams(name);
  }
  return params;
}

// Works on the component's own editor, not on the merge copy. It answers false when the parameter
// list is null or the stream methods receive no TStream; objects of another class and unlisted
// names go to the inherited description.
bool TraTppCustomRichTextRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* rich = dynamic_cast<TppCustomRichText*>(object);
  if (!rich || !IsMethod(name)) return inherited::CallMethod(object, name, params, get);
  if (!params) return false;
  TCustomRichEdit* edit = rich->RichEdit();
  if (SameText(name, "FindText")) {
    String text;
    Integer start = 0, length = 0, result = -1;
    // Boolean parameters travel as one byte, so they are read into Byte variables rather than
    // bool.
    Byte wholeWord = 0, matchCase = 0;
    params->ReadParamValue(0, &text);
    params->ReadParamValue(1, &start);
    params->ReadParamValue(2, &length);
    params->ReadParamValue(3, &wholeWord);
    params->ReadParamValue(4, &matchCase);
    if (wholeWord && matchCase) result = edit->FindText(text, start, length, {stWholeWord, stMatchCase});
    else if (wholeWord) result = edit->FindText(text, start, length, {stWholeWord});
    else if (matchCase) result = edit->FindText(text, start, length, {stMatchCase});
    else result = edit->FindText(text, start, length);
    // Index 5 is the Result parameter, added last in GetParams.
    params->WriteParamValue(5, &result);
    return true;
  }
  if (SameText(name, "LoadFromFile") || SameText(name, "SaveToFile")) {
    String fileName;
    params->ReadParamValue(0, &fileName);
    if (SameText(name, "LoadFromFile")) {
      // Other programs may still read the file while it is loaded, but not write to it. The file
      // is closed at the end of this block, before the refresh below.
      TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
      edit->Lines()->LoadFromStream(file);
    } else {
      edit->Lines()->SaveToFile(fileName);
    }
    rich->RefreshText();
    return true;
  }
  TObject* given = nullptr;
  // The parameter holds an object pointer. It is read as TObject and then cast, so a null or an
  // object that is no stream ends in false instead of a bad call.
  params->ReadParamValue(0, &given);
  auto* stream = dynamic_cast<TStream*>(given);
  if (!stream) return false;
  if (SameText(name, "LoadFromRTFStream")) {
    edit->Lines()->LoadFromStream(*stream);
    // Loading changes the editor, so the component is told to refresh; saving in the branch below
    // leaves the editor as it was and needs no refresh.
    rich->RefreshText();
  } else {
    edit->Lines()->SaveToStream(*stream);
  }
  return true;
}

// The buffer must have the type GetPropRec announced: an Integer, a String or an object pointer.
// Reading RichText is not passive, since GetRichText refreshes the component's stream before it
// answers.
bool TraTppCustomRichTextRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* rich = dynamic_cast<TppCustomRichText*>(object);
  if (!rich || !value) return inherited::GetPropValue(object, name, value);
  // Writes the pointer itself, not a copy of the object, so a script that changes Paragraph or
  // SelAttributes works directly on the editor's own formatting.
  auto object_ = [value](TObject* v) { *static_cast<TObject**>(value) = v; };
  TCustomRichEdit* edit = rich->RichEdit();
  if (SameText(name, "EndCharPos")) *static_cast<Integer*>(value) = rich->EndCharPos();
  else if (SameText(name, "StartCharPos")) *static_cast<Integer*>(value) = rich->StartCharPos();
  else if (SameText(name, "RichText")) *static_cast<String*>(value) = rich->GetRichText();
  else if (SameText(name, "RichTextStream")) object_(rich->GetRichTextStream());
  else if (SameText(name, "Paragraph")) object_(edit->Paragraph());
  else if (SameText(name, "SelAttributes")) object_(edit->SelAttributes());
  else if (SameText(name, "PlainText")) *static_cast<String*>(value) = rich->PlainText();
  else if (SameText(name, "SelLength")) *static_cast<Integer*>(value) = edit->SelLength();
  else if (SameText(name, "SelStart")) *static_cast<Integer*>(value) = edit->SelStart();
  else if (SameText(name, "SelText")) *static_cast<String*>(value) = edit->SelText();
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppCustomRichTextRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* rich = dynamic_cast<TppCustomRichText*>(object);
  if (!rich || !value) return inherited::SetPropValue(object, name, value);
  TCustomRichEdit* edit = rich->RichEdit();
  if (SameText(name, "RichText")) {
    rich->SetRichText(*static_cast<const String*>(value));
  } else if (SameText(name, "SelLength")) {
    edit->SetSelLength(*static_cast<const Integer*>(value));
  } else if (SameText(name, "SelStart")) {
    edit->SetSelStart(*static_cast<const Integer*>(value));
  } else if (SameText(name, "SelText")) {
    // Replacing the selected text alters the content, hence the refresh; SelStart and SelLength
    // merely move the selection and go without one.
    edit->SetSelText(*static_cast<const String*>(value));
    rich->RefreshText();
  } else {
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

// ---- data rich text ----

TClass TraTppDBRichTextRTTI::RefClass() const { return TppDBRichText::StaticClass(); }

void TraTppDBRichTextRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  ppAddScriptNames(list, {"AutoDisplay"});
}

bool TraTppDBRichTextRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (!SameText(name, "AutoDisplay")) return inherited::GetPropRec(aClass, name, rec);
  PropToRec("AutoDisplay", daBoolean, false, rec);
  return true;
}

// All conditions must hold before the buffer is touched. The value is written as one byte, 1 or 0,
// the form SetPropValue reads back, where any non-zero byte counts as on.
bool TraTppDBRichTextRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* rich = dynamic_cast<TppDBRichText*>(object);
  if (!rich || !value || !SameText(name, "AutoDisplay")) return inherited::GetPropValue(object, name, value);
  *static_cast<Byte*>(value) = rich->AutoDisplay() ? 1 : 0;
  return true;
}

bool TraTppDBRichTextRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* rich = dynamic_cast<TppDBRichText*>(object);
  if (!rich || !value || !SameText(name, "AutoDisplay")) return inherited::SetPropValue(object, name, value);
  rich->SetAutoDisplay(*static_cast<const Byte*>(value) != 0);
  return true;
}

void RegisterRichTextRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppCustomRichTextRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppDBRichTextRTTI>());
}
