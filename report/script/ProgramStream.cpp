#include "report/script/ProgramStream.h"

#include <memory>

#include "platform/components/Reader.h"
#include "platform/components/Writer.h"
#include "platform/runtime/Exceptions.h"
#include "report/script/EventHandler.h"

namespace {

// The classes a stream may name; an older name of the handler class reads as the handler.
std::unique_ptr<TraProgram> NewProgramOfClass(const String& aClassName) {
  if (aClassName == "TraProgram") return std::make_unique<TraProgram>();
  if (aClassName == "TraEventHandler" || aClassName == "TraOnCalcEventHandler") return std::make_unique<TraEventHandler>();
  if (aClassName == "TraConstProgram") return std::make_unique<TraConstProgram>();
  if (aClassName == "TraVarProgram") return std::make_unique<TraVarProgram>();
  throw EReadError("ProgramStream: unknown program class " + aClassName);
}

// The program's properties until its end of list; Loading makes the setters only store.
void ReadProperties(TReader& aReader, TraProgram& aProgram) {
  aProgram.SetLoading(true);
  try {
    while (!aReader.EndOfList()) aReader.ReadProperty(&aProgram);
    aReader.ReadListEnd();
  } catch (...) {
    aProgram.SetLoading(false);
    throw;
  }
  aProgram.SetLoading(false);
}

void ReadRecords(TReader& aReader, const std::function<void(TraProgram*)>& aAccept) {
  while (!aReader.EndOfList()) {
    const TValueType next = aReader.NextValue();
    if (next == vaInt8 || next == vaInt16 || next == vaInt32) aReader.ReadInteger();
    aReader.ReadListBegin();
    std::unique_ptr<TraProgram> program = NewProgramOfClass(aReader.ReadString());
    ReadProperties(aReader, *program);
    try {
      aAccept(program.get());
    } catch (const EReadError&) {
      throw;
    } catch (const std::exception& e) {
      throw EReadError(e.what());
    }
    program.release();
  }
  aReader.ReadListEnd();
}

}  // namespace

void raWriteProgramStream(const std::vector<TraProgram*>& aPrograms, TStream& aStream) {
  TWriter writer(aStream);
  for (TraProgram* program : aPrograms) {
    writer.WriteListBegin();
    writer.WriteString(program->ClassName());
    writer.WriteProperties(program);
    writer.WriteListEnd();
  }
  writer.WriteListEnd();
  writer.FlushBuffer();
}

void raReadProgramStream(TStream& aStream, const std::function<void(TraProgram*)>& aAccept) {
  TReader reader(aStream);
  try {
    ReadRecords(reader, aAccept);
  } catch (const EReadError&) {
    throw;
  } catch (const std::exception& e) {
    // Whatever a property setter or a conversion raised, the caller sees a stream it could not read.
    throw EReadError(String("ProgramStream: ") + e.what());
  }
}
