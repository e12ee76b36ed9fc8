/*
 * Moves components to and from streams by pairing a TWriter or TReader with the stream; the text
 * form goes through a binary copy in memory. Component texts sit in a table shared by the whole
 * program, from which ReadComponentRes and InitInheritedComponent fetch them to feed
 * ComponentFromText. The handler that streams string lists takes effect only between
 * RegisterStringsStreaming and UnregisterStringsStreaming.
 */
#include "platform/components/ComponentStreams.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentsRegistrations.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"

namespace {

struct ResourceTexts {
  std::mutex mutex;
  // FindResourceText hands out a pointer to the text after the lock is released. It stays good
  // while other names come and go, but ends when its own name is registered again or unregistered.
  std::unordered_map<String, std::unique_ptr<String>> texts;  // upper-case names
};

ResourceTexts& Resources() {
  static ResourceTexts resources;
  return resources;
}

void DefineStrings(TPersistent* Instance, TFiler* Filer) {
  auto* strings = static_cast<TStrings*>(Instance);
  bool hasData = strings->Count() > 0;
  // Against an ancestor list only a difference counts, so a list emptied in the descendant is
  // still written, as an empty list.
  if (auto* ancestor = dynamic_cast<TStrings*>(Filer->Ancestor())) hasData = !strings->Equals(ancestor);
  Filer->DefineProperty(
      "Strings",
      [strings](TReader& reader) {
        reader.ReadListBegin();
        strings->BeginUpdate();
        try {
          strings->Clear();
          while (!reader.EndOfList()) strings->Add(reader.ReadString());
          reader.ReadListEnd();
        } catch (...) {
          // A failed read must still balance BeginUpdate, or the list would stay in its updating
          // state.
          strings->EndUpdate();
          throw;
        }
        strings->EndUpdate();
      },
      [strings](TWriter& writer) {
        writer.WriteListBegin();
        for (int i = 0; i < strings->Count(); ++i) writer.WriteString(strings->Strings(i));
        writer.WriteListEnd();
      },
      hasData);
}

}  // namespace

void RegisterStringsStreaming() { RegisterDefinePropertiesHandler(TStrings::StaticClass(), &DefineStrings); }

void UnregisterStringsStreaming() { UnregisterDefinePropertiesHandler(TStrings::StaticClass(), &DefineStrings); }

void WriteComponent(TStream& Stream, TComponent* Instance) { WriteDescendent(Stream, Instance, nullptr); }

void WriteDescendent(TStream& Stream, TComponent* Instance, TComponent* Ancestor) {
  TWriter writer(Stream);
  writer.WriteDescendent(Instance, Ancestor);
  // ComponentToText rewinds and reads the stream right after this, so nothing may stay behind in
  // the writer's buffer.
  writer.FlushBuffer();
}

TComponent* ReadComponent(TStream& Stream, TComponent* Instance, const std::function<void(TReader&)>& Setup) {
  TReader reader(Stream);
  if (Setup) Setup(reader);
  return reader.ReadRootComponent(Instance);
}

String ComponentToText(TComponent* Instance, TComponent* Ancestor) {
  TMemoryStream binary;
  WriteDescendent(binary, Instance, Ancestor);
  // Writing left the position at the end, and the conversion reads from the current position.
  binary.SetPosition(0);
  TStringStream text;
  ObjectBinaryToText(binary, text);
  return text.DataString();
}

TComponent* ComponentFromText(const String& Text, TComponent* Instance, const std::function<void(TReader&)>& Setup) {
  TStringStream text(Text);
  TMemoryStream binary;
  ObjectTextToBinary(text, binary);
  binary.SetPosition(0);
  return ReadComponent(binary, Instance, Setup);
}

TComponent* ReadComponentAnyForm(TStream& Stream, TComponent* Instance, const std::function<void(TReader&)>& Setup) {
  // The test puts the position back, so the chosen branch reads from the first byte.
  switch (TestStreamFormat(Stream)) {
    case sofBinary: return ReadComponent(Stream, Instance, Setup);
    case sofText: {
      TMemoryStream binary;
      ObjectTextToBinary(Stream, binary);
      binary.SetPosition(0);
      return ReadComponent(binary, Instance, Setup);
    }
    default: throw EReadError("Invalid stream format at offset " + std::to_string(Stream.Position()));
  }
}

void RegisterResourceText(const String& Name, const String& Text) {
  ResourceTexts& r = Resources();
  std::lock_guard lock(r.mutex);
  r.texts[UpperCase(Name)] = std::make_unique<String>(Text);
}

void UnregisterResourceText(const String& Name) {
  ResourceTexts& r = Resources();
  std::lock_guard lock(r.mutex);
  r.texts.erase(UpperCase(Name));
}

const String* FindResourceText(const String& Name) {
  ResourceTexts& r = Resources();
  std::lock_guard lock(r.mutex);
  auto found = r.texts.find(UpperCase(Name));
  return found == r.texts.end() ? nullptr : found->second.get();
}

TComponent* ReadComponentRes(const String& ResName, TComponent* Instance) {
  const String* text = FindResourceText(ResName);
  if (!text) throw EResNotFound("Resource " + ResName + " not found");
  return ComponentFromText(*text, Instance);
}

bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor) {
  std::vector<TClass> chain;
  for (TClass c = Instance->ClassType(); c && c != RootAncestor; c = c->Parent) chain.push_back(c);
  bool found = false;
  // Walking the chain backwards lets a descendant's text override its ancestors'. With C deriving
  // from B and B from RootAncestor, the chain is C, B and the texts are read B, then C.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const String* text = FindResourceText((*it)->Name);
    if (!text) continue;
    ComponentFromText(*text, Instance);
    found = true;
  }
  return found;
}
