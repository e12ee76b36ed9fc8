// The stored form of a module's programs: bytes written against records assembled by hand,
// the layout stream's framing, reading back into the same lists, and streams that cannot be
// read.
#include <gtest/gtest.h>

#include "platform/components/ComponentStreams.h"
#include "platform/runtime/Exceptions.h"
#include "report/script/ProgramStream.h"
#include "report/script/tests/CodeModuleFixture.h"

namespace {

// Record bytes written by hand: a short string or name is its length byte and its characters.
class TBytes {
 public:
  // Takes ints so that values above 0x7F, such as 0xFF, can be written without a cast, and returns
  // itself so that a record can be chained in one expression.
  TBytes& operator()(std::initializer_list<int> bytes) {
    for (int b : bytes) text_.push_back(static_cast<char>(b));
    return *this;
  }
  // Writes no value type, which suits property names and the identifier after 0x07. The length has
  // one byte, so the text may have at most 255 characters.
  TBytes& Name(const String& s) {
    text_.push_back(static_cast<char>(s.size()));
    text_ += s;
    return *this;
  }
  // A string value is the type byte 0x06 followed by the same length and characters as a name.
  TBytes& ShortString(const String& s) { return (*this)({0x06}).Name(s); }
  const String& Text() const { return text_; }

 private:
  String text_;
};

String Written(TraCodeModule* aModule) {
  TMemoryStream stream;
  raWriteProgramStream(aModule->StreamOrder(), stream);
  // The length is passed explicitly because the stream contains zero bytes, which would otherwise
  // end the text early.
  return String(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

// Reads the bytes into the module; the error message, empty when it read.
String ReadInto(TraCodeModule* aModule, const String& aBytes) {
  TMemoryStream stream;
  stream.WriteBuffer(aBytes.data(), static_cast<Integer>(aBytes.size()));
  // Writing leaves the position at the end, so without this the reader would find nothing.
  stream.SetPosition(0);
  try {
    // The hook puts each program into the module as it is delivered, so programs read before an
    // error stay there.
    raReadProgramStream(stream, [aModule](TraProgram* program) { program->SetCodeModule(aModule); });
  } catch (const EReadError& e) {
    // An empty text means success to the callers, so an exception without a message is given one.
    return e.Message().empty() ? String("EReadError") : e.Message();
  }
  return String();
}

// The class, name and list role of each program, in stream order.
String Listing(TraCodeModule* aModule) {
  String text;
  for (TraProgram* program : aModule->StreamOrder()) {
    // A program is looked for among the procedures, then among the handlers, and only then taken
    // to be in a global slot, whose index is added to the text.
    const String role = aModule->IndexOfProcedure(program) >= 0      ? "proc"
                        : aModule->IndexOfEventHandler(program) >= 0 ? "handler"
                                                                     : "slot" + IntToStr(aModule->IndexOfGlobalProgram(program));
    text += String(program->ClassName()) + ":" + program->ProgramName() + ":" + role + " ";
  }
  return text;
}

const String kComponent = "CompanyName";  // 11 characters
const String kHandlerName = "CompanyNameOnGetText";  // 20 characters

String SourceOf(std::size_t aLength) {
  String source = "procedure " + kHandlerName + "(var Text: String);\r\nbegin\r\n  Text := ";
  while (source.size() + 11 < aLength) source += "'x' + ";
  // The tail added below has 11 characters. For 106 the text grows in steps of 6 from 68 to 98 and
  // is then cut to 95, so that 95 + 11 = 106. The cut may fall inside a piece; only the length
  // counts.
  source.resize(aLength - 11, ' ');
  return source + "'';\r\nend;\r\n";  // as stored: every line ends with CR LF
}

}  // namespace

class ProgramStreamFixture : public CodeModuleFixture {};

TEST_F(ProgramStreamFixture, OneHandlerWritesTheRecordByteForByteAndTheLayoutFramesIt) {
  const String source = SourceOf(106);
  // The length byte 0x6A further down is 106 written by hand, so another length would make the
  // expected bytes wrong.
  ASSERT_EQ(source.size(), 106u);
  auto* handler = new TraEventHandler();
  handler->SetComponentName(kComponent);
  handler->SetEventName("OnGetText");
  handler->SetProgramName(kHandlerName);
  handler->SetSource(source);
  // The expected record has no SourceModified property, so the flag must be off before writing.
  handler->SetSourceModified(false);
  handler->SetEventID(53);
  handler->SetCodeModule(module);

  TBytes expected;
  expected({0x01}).ShortString("TraEventHandler");
  // 0x06 marks a short string and 0x14 is its length, the 20 characters of the handler's name,
  // which follow separately.
  expected.Name("ProgramName")({0x06, 0x14});
  String bytes = expected.Text() + kHandlerName;
  TBytes rest;
  rest.Name("Source")({0x06, 0x6A});
  bytes += rest.Text() + source;
  TBytes tail;
  // The properties that belong to the handler come after those it shares with a plain program.
  tail.Name("ComponentName").ShortString(kComponent).Name("EventName").ShortString("OnGetText");
  // 0x35 is the 53 set above. The first zero ends the record and the second ends the stream.
  tail.Name("EventID")({0x02, 0x35, 0x00, 0x00});
  bytes += tail.Text();
  EXPECT_EQ(Written(module), bytes);

  // In the layout: the property name, value type 10 and the data's length in 4 bytes.
  TMemoryStream layout;
  WriteComponent(layout, form.get());
  const String text(reinterpret_cast<const char*>(layout.Memory()), static_cast<std::size_t>(layout.Size()));
  TBytes framing;
  // The length is stored low byte first. The stream here has 227 bytes, so it fits the first byte
  // and the other three are zero; a stream of 256 bytes or more would need them filled in.
  framing.Name("ProgramStream")({0x0A, static_cast<int>(bytes.size()), 0, 0, 0});
  EXPECT_NE(text.find(framing.Text() + bytes), String::npos);
}

TEST_F(ProgramStreamFixture, ValueFormsFollowTheProperties) {
  EXPECT_EQ(Written(module), String(1, '\0'));  // an empty module: the final 0 alone

  TraProgram* function = AddProgram(module, raProcedureChild, "Twice", "function Twice(n: Integer): Integer;\r\nbegin\r\n  Result := n * 2;\r\nend;");
  // Compiling changes what is written: the record of Twice carries IsFunctionType and ProgramType
  // and no SourceModified, while Long, left uncompiled, has it the other way round.
  function->CompileSource();
  ASSERT_EQ(SyntaxErrorText(*function), "");
  String longSource = "procedure Long;\r\nbegin\r\n";
  while (longSource.size() < 300) longSource += "  { comment }\r\n";
  // The source starts with 24 characters and gains 15 per line, reaching 309, and this makes 313.
  // That is more than a one-byte length can hold, so the long string form has to be used.
  longSource += "end;";
  AddProgram(module, raProcedureChild, "Long", longSource);

  TBytes compiled;
  compiled({0x01}).ShortString("TraProgram").Name("ChildType")({0x02, 0x15}).Name("IsFunctionType")({0x09});
  // An enumeration is stored by name: 0x07 and then the identifier, not its ordinal.
  compiled.Name("ProgramName").ShortString("Twice").Name("ProgramType")({0x07}).Name("ttFunction");
  compiled.Name("Source").ShortString(function->GetSource())({0x00});
  TBytes longRecord;
  longRecord({0x01}).ShortString("TraProgram").Name("ChildType")({0x02, 0x15}).Name("ProgramName").ShortString("Long");
  longRecord.Name("Source")({0x0C});
  // The source was given without a final line end and is stored with one, which makes 315
  // characters.
  const String source = longSource + "\r\n";
  const auto n = static_cast<std::uint32_t>(source.size());
  // The four length bytes go low byte first: 315 is 0x013B, so they are 0x3B, 0x01, 0, 0.
  longRecord({static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF), 0, 0});
  TBytes modified;
  // A true boolean is the single byte 0x09 with no data after it; the two zeros end the record and
  // the stream.
  modified.Name("SourceModified")({0x09, 0x00, 0x00});
  EXPECT_EQ(Written(module), compiled.Text() + longRecord.Text() + source + modified.Text());
}

TEST_F(ProgramStreamFixture, EveryKindOfProgramWritesInOrderAndReadsBackIntoTheSameLists) {
  // The programs are added in an order unlike that of the stream: constants, variables, startup,
  // shutdown, procedures, handlers. Within the procedures the order of adding stays, so Second
  // comes before First.
  AddProgram(module, raProcedureChild, "Second", "procedure Second;\r\nbegin\r\nend;");
  AddProgram(module, raDestroyProgramChild, "Shutdown", "procedure Shutdown;\r\nbegin\r\nend;");
  AddProgram<TraEventHandler>(module, 0, "Label1OnGetText", "procedure Label1OnGetText(var Text: String);\r\nbegin\r\nend;");
  AddProgram(module, raCreateProgramChild, "Startup", "procedure Startup;\r\nbegin\r\nend;");
  AddVarSection(module, "  Count: Integer;");
  AddProgram(module, raProcedureChild, "First", "procedure First;\r\nbegin\r\nend;");
  AddConstSection(module, "  Limit = 3;");
  // A plain program with role 0 has no slot and is no procedure, so it ends up in the list of the
  // handlers.
  AddProgram(module, 0, "Loose", "procedure Loose;\r\nbegin\r\nend;");
  const String listing =
      "TraConstProgram:GlobalConsts:slot2 TraVarProgram:Globals:slot3 TraProgram:Startup:slot4 "
      "TraProgram:Shutdown:slot5 TraProgram:Second:proc TraProgram:First:proc "
      "TraEventHandler:Label1OnGetText:handler TraProgram:Loose:handler ";
  EXPECT_EQ(Listing(module), listing);
  const String bytes = Written(module);

  auto* again = new TraCodeModule(form.get());
  ASSERT_EQ(ReadInto(again, bytes), "");
  EXPECT_EQ(Listing(again), listing);
  for (int i = 0; i < again->GetGlobalProgramCount(); ++i)
    EXPECT_EQ(again->GetGlobalProgram(i)->GetSource(), module->GetGlobalProgram(i)->GetSource());
  // Writing the copy again must give the same bytes, which covers stored properties that the
  // listing does not show.
  EXPECT_EQ(Written(again), bytes);
}

TEST_F(ProgramStreamFixture, TheReaderSkipsIntegersAndTakesTheOlderHandlerName) {
  TBytes handler;
  handler({0x01}).ShortString("TraOnCalcEventHandler").Name("ProgramName").ShortString("Label1OnGetText");
  handler.Name("ComponentName").ShortString("Label1").Name("EventName").ShortString("OnGetText");
  // One zero only, as this ends the record while the stream goes on.
  handler.Name("EventID")({0x02, 0x35, 0x00});
  TBytes plain;
  plain({0x01}).ShortString("TraProgram").Name("ProgramName").ShortString("Helper")({0x00});
  TBytes stream;
  // An integer may stand between records: 0x02 is followed by one byte of data, and the 0x04 used
  // further down by four. Both must be skipped by their full size, or the next record would be
  // read from the wrong place.
  stream({0x02, 0x07});
  String bytes = stream.Text() + handler.Text();
  TBytes between;
  between({0x04, 0x01, 0x02, 0x03, 0x04});
  bytes += between.Text() + plain.Text() + String(1, '\0');

  ASSERT_EQ(ReadInto(module, bytes), "");
  ASSERT_EQ(module->GetEventHandlerCount(), 2);
  // The record names its class TraOnCalcEventHandler, and the reader has to create a
  // TraEventHandler for it.
  auto* read = dynamic_cast<TraEventHandler*>(module->GetEventHandler(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ComponentName(), "Label1");
  EXPECT_EQ(read->EventName(), "OnGetText");
  EXPECT_EQ(read->EventID(), 53);
  // The loading state must be over once the record has been read.
  EXPECT_FALSE(read->Loading());
  // ChildType 0: a list entry among the handlers, though not one.
  EXPECT_EQ(module->GetEventHandler(1)->ProgramName(), "Helper");
  EXPECT_EQ(module->GetEventHandler(1)->ClassType(), TraProgram::StaticClass());
}

TEST_F(ProgramStreamFixture, ASectionReadWithoutItsRoleKeepsRole0WhenWrittenAgain) {
  TBytes record;
  // The zero role is spelled out here. A handler's record leaves role 0 away, but for a variable
  // section it has to be written, or the last comparison would fail.
  record({0x01}).ShortString("TraVarProgram").Name("ChildType")({0x02, 0x00}).Name("ProgramName").ShortString("Globals");
  record({0x00, 0x00});
  ASSERT_EQ(ReadInto(module, record.Text()), "");
  ASSERT_EQ(module->GetEventHandlerCount(), 1);
  // The class alone does not make it the module's variable section; with role 0 it is kept among
  // the handlers.
  EXPECT_EQ(module->VarSection(), nullptr);
  EXPECT_EQ(Written(module), record.Text());
}

TEST_F(ProgramStreamFixture, UnreadableStreamsRaiseAndKeepWhatWasRead) {
  TBytes first;
  // A complete record that precedes the bad bytes in each case, so that the test can tell what
  // survives the error.
  first({0x01}).ShortString("TraProgram").Name("ChildType")({0x02, 0x15}).Name("ProgramName").ShortString("Kept")({0x00});
  TBytes unknown;
  unknown({0x01}).ShortString("TForeign")({0x00, 0x00});
  TBytes wrongType;
  wrongType({0x01}).ShortString("TraProgram").Name("ChildType").ShortString("x")({0x00, 0x00});
  TBytes pastEnd;
  // The length says 65535 while only two characters follow, so the reader has to notice the end of
  // the stream.
  pastEnd({0x01}).ShortString("TraProgram").Name("Source")({0x0C, 0xFF, 0xFF, 0x00, 0x00, 'a', 'b'});
  TBytes unknownProperty;
  unknownProperty({0x01}).ShortString("TraProgram").Name("Colour")({0x02, 0x01, 0x00, 0x00});
  TBytes badIdent;
  badIdent({0x01}).ShortString("TraProgram").Name("ProgramType")({0x07}).Name("ttNothing")({0x00, 0x00});
  struct Case {
    const char* what;
    String bytes;
  };
  // The explicit lengths, 9 and 2, state how many bytes are given. In the cut name 0x0A promises
  // ten characters and six follow. Two cases have no damaged record at all and lack just the final
  // zero, which the reader must insist on.
  const Case cases[] = {
      {"unknown class", first.Text() + unknown.Text()},
      {"truncated after a record", first.Text()},
      {"truncated inside a name", first.Text() + String("\x01\x06\x0ATraPro", 9)},
      {"wrong value type", first.Text() + wrongType.Text()},
      {"length past the end", first.Text() + pastEnd.Text()},
      {"unknown property", first.Text() + unknownProperty.Text()},
      {"unknown program type", first.Text() + badIdent.Text()},
      {"an integer and then the end", first.Text() + String("\x02\x05", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new module for each case, so the count of one below is not raised by programs from the
    // case before.
    auto* target = new TraCodeModule(form.get());
    EXPECT_NE(ReadInto(target, c.bytes), "");
    // Stops the test if nothing was kept, because the next lines use procedure 0.
    ASSERT_EQ(target->GetProcedureCount(), 1);
    EXPECT_EQ(target->GetProcedure(0)->ProgramName(), "Kept");
    EXPECT_FALSE(target->GetProcedure(0)->Loading());
    delete target;
  }
}

TEST_F(ProgramStreamFixture, AProgramTheHookRefusesIsFreedAndItsMessageRaised) {
  TBytes record;
  record({0x01}).ShortString("TraProgram").Name("ProgramName").ShortString("Refused")({0x00, 0x00});
  TMemoryStream stream;
  stream.WriteBuffer(record.Text().data(), static_cast<Integer>(record.Text().size()));
  stream.SetPosition(0);
  try {
    // The hook runs after the properties are read, so the name is already there for the message.
    // What it throws is a plain Exception, and the reader must pass it on as EReadError with the
    // same text.
    raReadProgramStream(stream, [](TraProgram* program) { throw Exception("no room for " + program->ProgramName()); });
    // Reached only if the hook's exception was swallowed, which would otherwise let the test pass
    // unnoticed.
    ADD_FAILURE() << "read without error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "no room for Refused");
  }
}

TEST_F(ProgramStreamFixture, AModuleTravelsInsideItsReportsLayout) {
  AddVarSection(module, "  Count: Integer;");
  AddProgram(module, raProcedureChild, "Bump", "procedure Bump;\r\nbegin\r\n  Count := Count + 1;\r\nend;");
  const String text = ComponentToText(form.get());
  // A fresh form without an owner, so whatever is found in it later can only have come from the
  // text.
  auto again = std::make_unique<TSampleForm>(nullptr);
  ComponentFromText(text, again.get());
  auto* readReport = dynamic_cast<TppReport*>(again->FindComponent("ppReport1"));
  ASSERT_NE(readReport, nullptr);
  TraCodeModule* read = GetCodeModule(readReport);
  ASSERT_NE(read, nullptr);
  // Slots are counted over what is present: without a constant section Globals is at 2, and beside
  // one it is at 3.
  EXPECT_EQ(Listing(read), "TraVarProgram:Globals:slot2 TraProgram:Bump:proc ");
  // Loading compiled the module.
  EXPECT_TRUE(read->GetProcedure(0)->Compiled());
  EXPECT_TRUE(read->UpToDate());
  // Reading and compiling must not mark the report as changed, since the user has edited nothing.
  EXPECT_FALSE(readReport->Modified());
}

TEST_F(ProgramStreamFixture, AHandlerThatDoesNotCompileKeepsItsSourceInTheLayout) {
  TraEventHandler* handler = module->CreateEventHandler(label, "OnGetText");
  ASSERT_NE(handler, nullptr);
  // Both lines are wrong, an operand is missing after the plus and a condition after the if, so
  // the handler cannot compile.
  handler->SetBodyText("  Text := 'half' + ;\r\n  if then");
  // Taken after the body is set, as this is the complete source, heading included, that has to
  // come back.
  const String source = handler->GetSource();
  module->CompileAll(false);
  ASSERT_FALSE(handler->Compiled());
  const String text = ComponentToText(form.get());
  auto again = std::make_unique<TSampleForm>(nullptr);
  ComponentFromText(text, again.get());
  auto* readReport = dynamic_cast<TppReport*>(again->FindComponent("ppReport1"));
  ASSERT_NE(readReport, nullptr);
  TraCodeModule* read = GetCodeModule(readReport);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetEventHandlerCount(), 1) << text;
  // The text must return unchanged, faults included, so that an unfinished handler is not lost by
  // saving the layout.
  EXPECT_EQ(read->GetEventHandler(0)->GetSource(), source);
  EXPECT_FALSE(read->GetEventHandler(0)->Compiled());
}
