// The class library's descriptions as scripts use them: a component publishing a list, string
// lists, a font, a picture, a bitmap and a form, read and written by compiled scripts.
#include <gtest/gtest.h>

#include <QImageReader>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Form.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/Picture.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Lists.h"
#include "report/script/ClassLibraryRtti.h"
#include "report/foundation/ReportErrors.h"
#include "report/script/EventHandler.h"
#include "report/script/tests/CodeModuleFixture.h"
#include "report/script/tests/ObjectFixture.h"

namespace {

// Checks what compiled scripts can read, change and call on lists, string lists, fonts, pictures,
// bitmaps and forms. One component holds an object of each kind and is named Lib under the
// fixture's root, so a script and the C++ checks work on the same objects. Most tests pass a
// statement list to Fn, which wraps it in a function and hands it to Run, and compare the returned
// text. Those objects keep their state from one Fn call to the next within a test, so the order of
// calls matters. Later tests walk the registered descriptions directly, and the last one goes
// through a report's code module.
class TLibraryComp : public TComponent {
  KOVAR_CLASS(TLibraryComp, TComponent)
  explicit TLibraryComp(TComponent* AOwner) : TComponent(AOwner) {}

  // The getters are const, so the members look const inside them; the cast gives callers a pointer
  // they can change the object through.
  TList* List() const { return const_cast<TList*>(&list_); }
  // Declared as TStrings although the object is a TStringList, so scripts see the base type here.
  // Sort, Find and the Sorted flag are exercised through the Sorted property instead.
  TStrings* Lines() const { return const_cast<TStringList*>(&lines_); }
  TStringList* Sorted() const { return const_cast<TStringList*>(&sorted_); }
  TFont* Font() const { return const_cast<TFont*>(&font_); }
  TPicture* Picture() const { return const_cast<TPicture*>(&picture_); }
  TPicture* Picture2() const { return const_cast<TPicture*>(&picture2_); }
  TBitmap* Bitmap() const { return const_cast<TBitmap*>(&bitmap_); }
  // Not owned. A test that sets it must put it back to null before its form is destroyed.
  TCustomForm* Form = nullptr;

  // The strings are the names scripts write after "Lib."; each is tied to a getter, which gives
  // the script no way to swap the object itself.
  static void Publish(TPublisher<TLibraryComp>& p) {
    p.Property("List", &TLibraryComp::List);
    p.Property("Lines", &TLibraryComp::Lines);
    p.Property("Sorted", &TLibraryComp::Sorted);
    p.Property("Font", &TLibraryComp::Font);
    p.Property("Picture", &TLibraryComp::Picture);
    p.Property("Picture2", &TLibraryComp::Picture2);
    p.Property("Bitmap", &TLibraryComp::Bitmap);
    // Form is published as a data member, without a getter, because the tests assign it from C++.
    p.Property("Form", &TLibraryComp::Form);
  }

 private:
  // Held by value, so pointers handed to scripts stay good exactly as long as the component lives.
  TList list_;
  TStringList lines_;
  TStringList sorted_;
  TFont font_;
  TPicture picture_;
  TPicture picture2_;
  TBitmap bitmap_;
};

class ClassLibraryScripts : public ObjectScripts {
 protected:
  // The base fixture is built first, so root, comp and comp2 already exist here. The GUI
  // application is ensured before the component, whose members include a font, pictures and a
  // bitmap.
  ClassLibraryScripts() {
    EnsureGuiApplication();
    RegisterClass(TLibraryComp::StaticClass());
    // The root owns the component; lib is only a borrowed pointer and must not be deleted.
    lib = new TLibraryComp(root.get());
    // This name is how script source refers to the component.
    lib->SetName("Lib");
    // Only objects go into a list published to scripts.
    lib->List()->Add(comp);
    // The list starts as Comp at index 0 and Comp2 at index 1.
    lib->List()->Add(comp2);
  }

  String Fn(const String& type, const String& body) {
    return Run("function F: " + type + ";\r\nvar\r\n  I: Integer;\r\n  B: Boolean;\r\nbegin\r\n" + body +
               ";\r\nend;\r\n");
  }

  TLibraryComp* lib = nullptr;
};

// Reads in binary mode so that CR LF pairs reach the comparison unchanged. A file that cannot be
// opened gives an empty string, not an error.
String Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The expected value is text for every result type, so an Integer 23 is written "23" and a Boolean
// would be "True".
struct Case {
  const char* type;
  const char* body;
  const char* expected;
};

TEST_F(ClassLibraryScripts, ListMembersActAsTheListOperations) {
  // Several rows pack two results into one number. Adding Lib to two entries returns index 2 and
  // leaves 3, so 2 * 10 + 3 gives 23; removing Comp returns index 0 and leaves 1, giving 1.
  const Case cases[] = {
      {"Integer", "Result := Lib.List.Count", "2"},
      {"String", "Result := TComponent(Lib.List.Items[1]).Name", "Comp2"},
      {"String", "Result := TComponent(Lib.List[0]).Name", "Comp"},
      {"String", "Result := TComponent(Lib.List.First).Name + TComponent(Lib.List.Last).Name", "CompComp2"},
      {"Integer", "Result := Lib.List.IndexOf(Comp2)", "1"},
      {"Integer", "I := Lib.List.Add(Lib); Result := I * 10 + Lib.List.Count", "23"},
      {"String", "Lib.List.Insert(0, Lib); Result := TComponent(Lib.List[0]).Name + TComponent(Lib.List[2]).Name", "LibComp2"},
      {"String", "Lib.List.Delete(0); Result := TComponent(Lib.List[0]).Name", "Comp2"},
      {"String", "Lib.List.Exchange(0, 1); Result := TComponent(Lib.List[0]).Name", "Comp2"},
      {"String", "Lib.List.Add(Lib); Lib.List.Move(2, 0); Result := TComponent(Lib.List[0]).Name + TComponent(Lib.List[1]).Name", "LibComp"},
      {"Integer", "I := Lib.List.Remove(Comp); Result := I * 10 + Lib.List.Count", "1"},
      {"String", "Lib.List[1] := Comp; Result := TComponent(Lib.List[1]).Name", "Comp"},
      {"Integer", "Lib.List.Clear; Result := Lib.List.Count", "0"},
  };
  // The scripts change the one shared list, so each row starts again from Comp, Comp2.
  for (const Case& c : cases) {
    lib->List()->Clear();
    lib->List()->Add(comp);
    lib->List()->Add(comp2);
    EXPECT_EQ(Fn(c.type, c.body), c.expected) << c.body;
  }
  // The last row cleared the list and the reset happens only at the top of the loop, so this
  // leaves one entry. Assigning 3 to Count must leave it at 1.
  lib->List()->Add(comp);
  EXPECT_EQ(Fn("Integer", "Lib.List.Count := 3; Result := Lib.List.Count"), "1") << "Count is read-only";
}

TEST_F(ClassLibraryScripts, StringsMembersActAsTheStringListOperations) {
  // Some rows need tracing. Writing Names[0] changes nothing, so "n=1" still reads as n followed
  // by n=1. In the Append row a, b, c becomes c, b, a by the exchange, and moving entry 0 to 1
  // gives b, c, a.
  const Case cases[] = {
      {"String", "Lib.Lines.Add('a'); Lib.Lines.Add('b'); Result := Lib.Lines.Strings[1] + Lib.Lines[1] + IntToStr(Lib.Lines.Count)", "bb2"},
      {"String", "Lib.Lines.Text := 'x' + Chr(13) + Chr(10) + 'y'; Result := Lib.Lines[1] + Lib.Lines.Text", "yx\r\ny\r\n"},
      {"String", "Lib.Lines.Values['k'] := 'v'; Result := Lib.Lines[0] + Lib.Lines.Values['k']", "k=vv"},
      {"String", "Lib.Lines.Add('n=1'); Lib.Lines.Names[0] := 'z'; Result := Lib.Lines.Names[0] + Lib.Lines[0]", "nn=1"},
      {"Integer", "Lib.Lines.Add('a'); Lib.Lines.Add('k=v'); Result := Lib.Lines.IndexOf('k=v') * 10 + Lib.Lines.IndexOfName('k')", "11"},
      {"Integer", "Lib.Lines.Add('a'); I := Lib.Lines.AddObject('b', Comp); Result := I * 10 + Lib.Lines.IndexOfObject(Comp)", "11"},
      {"String", "Lib.Lines.AddObject('b', Comp2); Result := TComponent(Lib.Lines.Objects[0]).Name", "Comp2"},
      {"String", "Lib.Lines.Add('a'); Lib.Lines.Objects[0] := Comp; Result := TComponent(Lib.Lines.Objects[0]).Name", "Comp"},
      {"String", "Lib.Lines.Add('a'); Lib.Lines.Insert(0, 'b'); Lib.Lines.InsertObject(1, 'c', Comp); Result := Lib.Lines.Text + TComponent(Lib.Lines.Objects[1]).Name", "b\r\nc\r\na\r\nComp"},
      {"String", "Lib.Lines.Text := 'a'; Lib.Lines.Append('b'); Lib.Lines.Append('c'); Lib.Lines.Exchange(0, 2); Lib.Lines.Move(0, 1); Result := Lib.Lines.Text", "b\r\nc\r\na\r\n"},
      {"String", "Lib.Sorted.Add('q'); Lib.Lines.AddStrings(Lib.Sorted); B := Lib.Lines.Equals(Lib.Sorted); Lib.Lines.Add('r'); if B and not Lib.Lines.Equals(Lib.Sorted) then Result := Lib.Lines.Text", "q\r\nr\r\n"},
      {"Integer", "Lib.Lines.BeginUpdate; Lib.Lines.Add('a'); Lib.Lines.EndUpdate; Lib.Lines.Delete(0); Result := Lib.Lines.Count", "0"},
      {"String", "Lib.Lines.Add('a'); Lib.Lines[0] := 'b'; Lib.Lines.Strings[0] := Lib.Lines[0] + 'c'; Result := Lib.Lines[0]", "bc"},
      {"Integer", "Lib.Lines.Add('a'); Lib.Lines.Clear; Result := Lib.Lines.Count", "0"},
  };
  // Both lists are emptied, because the AddStrings row also leaves an entry in Sorted.
  for (const Case& c : cases) {
    lib->Lines()->Clear();
    lib->Sorted()->Clear();
    EXPECT_EQ(Fn(c.type, c.body), c.expected) << c.body;
  }
}

TEST_F(ClassLibraryScripts, StringsSaveAndLoadThroughFiles) {
  // The process id in the folder name keeps test processes running at the same time out of each
  // other's files.
  const auto folder = std::filesystem::temp_directory_path() / ("script-lines-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const String saved = (folder / "saved.txt").string(), given = (folder / "given.txt").string();
  EXPECT_EQ(Fn("Integer", "Lib.Lines.Add('a'); Lib.Lines.Add('b'); Lib.Lines.SaveToFile('" + saved + "'); Result := 1"), "1");
  // Saving ends each line with CR LF, the last one included.
  EXPECT_EQ(Slurp(saved), "a\r\nb\r\n");
  // The unnamed stream is closed at the end of this statement, so the text is on disk before the
  // script loads it. It mixes a bare LF, a CR LF and a last line with no break.
  std::ofstream(given, std::ios::binary) << "x\ny\r\nz";
  // Loading replaces the a and b left by the first script, so the count is 3 and not 5.
  EXPECT_EQ(Fn("String", "Lib.Lines.LoadFromFile('" + given + "'); Result := Lib.Lines[0] + Lib.Lines[1] + Lib.Lines[2] + IntToStr(Lib.Lines.Count)"), "xyz3");

  // While file access is blocked the calls touch no file.
  TraScriptFileAccess::SetBlocked(true);
  const String blocked = (folder / "blocked.txt").string();
  // The result is ignored; what counts is that neither the string list nor the picture creates the
  // file.
  Fn("Integer", "Lib.Lines.SaveToFile('" + blocked + "'); Lib.Picture.SaveToFile('" + blocked + "'); Result := 1");
  // The switch is static, so leaving it on would block file access for tests that run later in the
  // process.
  TraScriptFileAccess::SetBlocked(false);
  EXPECT_FALSE(std::filesystem::exists(blocked));
  std::filesystem::remove_all(folder);
}

TEST_F(ClassLibraryScripts, StringListSortsAndFindsWithoutWritingTheIndexBack) {
  EXPECT_EQ(Fn("String", "Lib.Sorted.Add('c'); Lib.Sorted.Add('a'); Lib.Sorted.Sorted := True; Result := Lib.Sorted.Text"), "a\r\nc\r\n");
  EXPECT_EQ(Fn("String", "I := 7; B := Lib.Sorted.Find('c', I); if B then Result := IntToStr(I)"), "7");
  // The list still holds a and c from the first script, so 'b' is absent.
  EXPECT_EQ(Fn("Boolean", "Result := Lib.Sorted.Find('b', I)"), "False");
  // Sorting is switched off first, as a sorted list would order z and m while they are added and
  // the call to Sort would prove nothing.
  lib->Sorted()->SetSorted(false);
  lib->Sorted()->Clear();
  EXPECT_EQ(Fn("String", "Lib.Sorted.Add('z'); Lib.Sorted.Add('m'); Lib.Sorted.Sort; Result := Lib.Sorted.Text"), "m\r\nz\r\n");
}

// The scripts build on one font, each starting from the styles the one before it left.
TEST_F(ClassLibraryScripts, FontStylesAndNormal) {
  EXPECT_EQ(Fn("String", "Lib.Font.Bold := True; if Lib.Font.Normal then Result := 'normal' else Result := 'bold'"), "bold");
  // Setting Normal to False changes no style, so the Bold set by the previous script remains.
  EXPECT_EQ(Fn("Boolean", "Lib.Font.Normal := False; Result := Lib.Font.Bold"), "True");
  EXPECT_EQ(Fn("String", "Lib.Font.Italic := True; Lib.Font.Underline := True; Lib.Font.Strikeout := True; "
                         "if Lib.Font.Bold and Lib.Font.Italic and Lib.Font.Underline and Lib.Font.Strikeout then Result := 'all'"),
            "all");
  EXPECT_TRUE(lib->Font()->Style() == TFontStyles({fsBold, fsItalic, fsUnderline, fsStrikeOut}));
  // Setting Normal to True clears all the styles at once. The odd spelling of bold and ITALIC
  // shows that member names ignore case.
  EXPECT_EQ(Fn("Boolean", "Lib.Font.Normal := True; Result := Lib.Font.Normal and not Lib.Font.bold and not Lib.Font.ITALIC"), "True");
  EXPECT_TRUE(lib->Font()->Style().Empty());
  EXPECT_EQ(Fn("Boolean", "Lib.Font.Underline := True; Lib.Font.Underline := False; Result := Lib.Font.Underline"), "False");
}

TEST_F(ClassLibraryScripts, PictureSavesAFileQtReadsAndLoadsItBack) {
  // Width and height differ so that a swap of the two would be noticed.
  lib->Picture()->Bitmap()->SetSize(7, 5);
  const auto folder = std::filesystem::temp_directory_path() / ("script-picture-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const String file = (folder / "p.bmp").string();
  EXPECT_EQ(Fn("Integer", "Lib.Picture.SaveToFile('" + file + "'); Result := 1"), "1");
  // A bitmap file begins with the letters BM.
  EXPECT_EQ(Slurp(file).substr(0, 2), "BM");
  EXPECT_EQ(Fn("Integer", "Lib.Picture2.LoadFromFile('" + file + "'); Result := 1"), "1");
  // Qt reads the size straight from the file, so an error shared by the picture's own saving and
  // loading cannot hide.
  QImageReader reader(QString::fromStdString(file));
  EXPECT_EQ(reader.size(), QSize(7, 5));
  // Picture2 was never sized in C++, so 7 by 5 can only have come from the file.
  EXPECT_EQ(lib->Picture2()->Width(), 7);
  EXPECT_EQ(lib->Picture2()->Height(), 5);
  std::filesystem::remove_all(folder);
}

TEST_F(ClassLibraryScripts, GraphicAndBitmapMembers) {
  EXPECT_EQ(Fn("Boolean", "Result := Lib.Bitmap.Empty"), "True");
  // The assignment raises nothing and has no effect.
  EXPECT_EQ(Fn("Boolean", "Lib.Bitmap.Empty := False; Result := Lib.Bitmap.Empty"), "True") << "Empty is read-only";
  EXPECT_EQ(Fn("Boolean", "Lib.Bitmap.Transparent := True; Result := Lib.Bitmap.Transparent"), "True");
  EXPECT_TRUE(lib->Bitmap()->Transparent());
  EXPECT_EQ(Fn("Integer", "Lib.Bitmap.TransparentColor := 16744512; Result := Lib.Bitmap.TransparentColor"), "16744512");
  // The named constant clRed is accepted like a number and reads back as 255.
  EXPECT_EQ(Fn("Integer", "Lib.Bitmap.TransparentColor := clRed; Result := Lib.Bitmap.TransparentColor"), "255");
  EXPECT_EQ(Fn("Boolean", "Lib.Bitmap.TransparentMode := tmFixed; Result := Lib.Bitmap.TransparentMode = tmFixed"), "True");
  EXPECT_EQ(lib->Bitmap()->TransparentMode(), tmFixed);
}

TEST_F(ClassLibraryScripts, FormModalResultIsReadOnlyToScripts) {
  auto form = std::make_unique<TCustomForm>(nullptr);
  form->SetModalResult(mrOk);
  lib->Form = form.get();
  EXPECT_EQ(Fn("Integer", "Result := Lib.Form.ModalResult"), "1");
  // The script runs to its end although the assignment does nothing, so the form must still hold
  // mrOk.
  Fn("Integer", "Lib.Form.ModalResult := 2; Result := 0");
  EXPECT_EQ(form->ModalResult(), mrOk);
  // The form dies with this test's locals, before the component, which must not keep a pointer to
  // it.
  lib->Form = nullptr;
}

TEST_F(ClassLibraryScripts, IndexOutsideAListRaisesTheListsOwnError) {
  // The list holds two objects and Lines is empty, so both indexes lie past the end. The exception
  // arrives in its own class, unlike in a report's module, where the handler's name replaces it.
  EXPECT_THROW(Fn("String", "Result := TComponent(Lib.List[5]).Name"), EListError);
  EXPECT_THROW(Fn("String", "Result := Lib.Lines[3]"), EStringListError);
}

// Every plain property a description lists reads on a real object of its class.
TEST_F(ClassLibraryScripts, EveryListedPropertyReads) {
  // The form is made here because the component holds none of its own.
  auto form = std::make_unique<TCustomForm>(nullptr);
  TObject* objects[] = {lib->List(), lib->Lines(), lib->Font(), lib->Picture(), lib->Bitmap(), form.get()};
  for (TObject* object : objects) {
    TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(object->ClassType());
    // A fatal check, since the description is dereferenced just below.
    ASSERT_NE(rtti, nullptr);
    TraPropList names;
    rtti->GetPropList(object->ClassType(), &names);
    for (int i = 0; i < names.Count(); ++i) {
      TraPropRec rec;
      ASSERT_TRUE(rtti->GetPropRec(object->ClassType(), names[i], rec)) << names[i];
      // A method needs a call and an array property needs an index, so neither can be read by name
      // alone.
      if (rec.DataType == daMethod || rec.IsArray) continue;
      TraValueBuffer buffer;
      // The storage must suit the property's type, as the description writes the value through an
      // untyped pointer.
      void* value = buffer.For(rec.DataType);
      ASSERT_NE(value, nullptr) << names[i];
      // Only the success of the read is checked, not the value.
      EXPECT_TRUE(rtti->GetPropValue(object, names[i], value)) << object->ClassName() << "." << names[i];
    }
  }
}

TEST(ClassLibraryDescriptions, RegistryFindsEachForItsClassAndDescendantsAndEveryListedNameResolves) {
  struct Described {
    TClass described;
    TraRTTIClass rtti;
  };
  TraProgram keepLinked;
  // TraPropList and TForm are expected to give the descriptions of TStringList and TCustomForm: a
  // class without its own gets that of an ancestor.
  const Described all[] = {{TList::StaticClass(), raRTTIClassOf<TraTListRTTI>()},
                           {TStrings::StaticClass(), raRTTIClassOf<TraTStringsRTTI>()},
                           {TStringList::StaticClass(), raRTTIClassOf<TraTStringListRTTI>()},
                           {TraPropList::StaticClass(), raRTTIClassOf<TraTStringListRTTI>()},
                           {TFont::StaticClass(), raRTTIClassOf<TraTFontRTTI>()},
                           {TPicture::StaticClass(), raRTTIClassOf<TraTPictureRTTI>()},
                           {TGraphic::StaticClass(), raRTTIClassOf<TraTGraphicRTTI>()},
                           {TBitmap::StaticClass(), raRTTIClassOf<TraTBitmapRTTI>()},
                           {TCustomForm::StaticClass(), raRTTIClassOf<TraTCustomFormRTTI>()},
                           {TForm::StaticClass(), raRTTIClassOf<TraTCustomFormRTTI>()}};
  for (const Described& d : all) {
    EXPECT_EQ(TraRTTIClassRegistry::GetRTTIClass(d.described), d.rtti) << d.described->ClassName();
    TraPropList names;
    d.rtti->GetPropList(d.described, &names);
    for (int i = 0; i < names.Count(); ++i) {
      TraPropRec rec;
      // The name is looked up in capitals to show that case does not matter; the record must still
      // carry the listed name.
      EXPECT_TRUE(d.rtti->GetPropRec(d.described, UpperCase(names[i]), rec)) << names[i];
      EXPECT_TRUE(SameText(rec.Name, names[i])) << names[i];
    }
  }
  // With the library's descriptions gone, a lookup falls back to the one for TObject instead of
  // failing.
  raUnregisterClassLibraryRTTI();
  EXPECT_EQ(TraRTTIClassRegistry::GetRTTIClass(TList::StaticClass()), raRTTIClassOf<TraTObjectRTTI>());
  EXPECT_EQ(TraRTTIClassRegistry::GetRTTIClass(TFont::StaticClass()), raRTTIClassOf<TraTObjectRTTI>());
  // The registry is shared by the whole process, so the descriptions are put back for the tests
  // that follow.
  raRegisterClassLibraryRTTI();
  EXPECT_EQ(TraRTTIClassRegistry::GetRTTIClass(TFont::StaticClass()), raRTTIClassOf<TraTFontRTTI>());
}

}  // namespace

// Through a report's code module: a label's font styled by its handler, and a list error named
// by the handler that ran into it.
class ClassLibraryInAModule : public CodeModuleFixture {};

TEST_F(ClassLibraryInAModule, HandlersReachTheFontAndNameTheirFailures) {
  TraEventHandler* handler = module->CreateEventHandler(label, "OnGetText");
  handler->SetBodyText("  Label1.Font.Bold := True;\r\n  Label1.Font.Italic := True;\r\n  Text := 'x';");
  // With false a syntax error does not raise, so the next line has to look for one.
  module->CompileAll(false);
  ASSERT_EQ(SyntaxErrorText(*handler), "");
  // Asking the label for its text is what runs the handler.
  label->GetText();
  EXPECT_TRUE(label->Font()->Style() == TFontStyles({fsBold, fsItalic}));

  // The new list is empty, so index 3 fails, but only after the font statement has run.
  handler->SetBodyText("  Label1.Font.Normal := True;\r\n  Text := TStringList(TStringList.Create).Strings[3];");
  module->CompileAll(false);
  ASSERT_EQ(SyntaxErrorText(*handler), "");
  try {
    label->GetText();
    // Reached only if the handler failed to raise.
    ADD_FAILURE() << "ran";
  } catch (const ECodeError& e) {
    // The caller sees the label's user name joined to the event name in place of the list's own
    // error.
    EXPECT_EQ(e.Message(), "Could not run program: Label1OnGetText");
  }
  // Nothing is rolled back when a handler fails: the styles cleared before the error stay cleared.
  EXPECT_TRUE(label->Font()->Style().Empty());
}
