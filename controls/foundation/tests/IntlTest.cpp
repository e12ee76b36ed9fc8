// The library's settings object: what a connected instance copies into the global one, how it
// streams, the refusal of picture-mask input and the dialog buttons it makes on a real form.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "controls/foundation/Intl.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/StringFields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Strings.h"

namespace {

// The program ends with a global object alive, so that its exit (freed once, before the
// application object that owns it) runs under the sanitizers too.
class GlobalIntlAtExit : public ::testing::Environment {
  // Googletest runs this after the last test, when the fixtures have already deleted their global
  // objects, so this use of GlobalIntl makes the one that stays alive. The assigned text is never
  // read back.
  void TearDown() override { GlobalIntl->UserMessages()->LocateNoMatches = "alive at exit"; }
};
// The initializer registers the environment before main starts, and the constant exists only to
// make that happen. Googletest takes ownership of the object, so nothing here may delete it.
[[maybe_unused]] ::testing::Environment* const kGlobalIntlAtExit =
    ::testing::AddGlobalTestEnvironment(new GlobalIntlAtExit);

// Each test starts and ends without a global object, so that one test's texts never reach the
// next; a later use makes a fresh one.
class IntlTest : public ::testing::Test {
 protected:
  void SetUp() override { FreeGlobal(); }
  void TearDown() override { FreeGlobal(); }
  // Exists is asked first because merely using GlobalIntl makes an object when there is none.
  // Deleting the object also resets GlobalIntl, so calling this twice in a row does no harm.
  static void FreeGlobal() {
    if (GlobalIntl.Exists()) delete GlobalIntl.Get();
  }
};

using PropVisitor = std::function<void(TObject* holder, const TPropInfo* prop, const String& path)>;

// Every published value of the holders below Root (nested holders included), by dotted path.
void ForEachHolderValue(TObject* Root, const PropVisitor& Visit, const String& Prefix = "") {
  // Walks depth first and hands Visit the direct holder, not the top object, because prop is only
  // meaningful on the object whose class lists it. The path grows by one name per level:
  // "RichEdit.", then "RichEdit.TabDialog.", then the value "RichEdit.TabDialog.HelpContext".
  for (const TPropInfo* prop : GetPropList(Root->ClassType())) {
    const String path = Prefix + prop->Name;
    if (prop->Kind() == tkClass) {
      // A holder property that is null is skipped together with everything below it.
      if (TObject* holder = GetObjectProp(Root, prop)) ForEachHolderValue(holder, Visit, path + ".");
    } else if (!Prefix.empty()) {
      // At the top level the prefix is still empty, so the settings object's own values, such as
      // BtnOKCaption, are not visited. Tests that care about those must check them one by one.
      Visit(Root, prop, path);
    }
  }
}

// A value for each property that no other property gets and that differs from every initial
// value: the path itself for texts, a number from a running count, the opposite Boolean.
void SetDistinctValues(TwwIntl* Intl) {
  // Counting up from 1000 gives each number property its own value, so two properties swapped in a
  // copy would show.
  Integer next = 1000;
  ForEachHolderValue(Intl, [&](TObject* holder, const TPropInfo* prop, const String& path) {
    // UserMessages.LocateNoMatches, for example, becomes "UserMessages.LocateNoMatches!".
    if (prop->Kind() == tkString || prop->Kind() == tkLString) SetStrProp(holder, prop, path + "!");
    else if (prop->PropType == TypeInfo<bool>()) SetOrdProp(holder, prop, GetOrdProp(holder, prop) ? 0 : 1);
    else SetOrdProp(holder, prop, next++);
  });
}

// Finds every holder value of Expected in Actual, failing by path; answers how many it compared.
int ExpectSameHolderValues(TObject* Expected, TObject* Actual) {
  // The count is returned so that a caller can tell a full comparison from a walk that visited too
  // little and therefore found no difference.
  int values = 0;
  ForEachHolderValue(Expected, [&](TObject* holder, const TPropInfo* prop, const String& path) {
    ++values;
    // The expected side is read through the holder at hand, the actual side by the dotted path
    // from the top, so the two objects are matched by name and not by position in the walk.
    EXPECT_EQ(GetPropText(Actual, path), GetPropText(holder, prop)) << path;
  });
  return values;
}

// The expected sum is 224 values. A property added to or taken from a holder changes it, and the
// term for that holder has to follow.
TEST_F(IntlTest, ConnectingCopiesEveryHolderValueByName) {
  TwwIntl local(nullptr);
  SetDistinctValues(&local);
  local.SetConnected(true);
  // User messages 11, filter dialog 41, rich edit 39 with its menu 34, popup menu 16, paragraph
  // dialog 24 + help context and tab dialog 10 + help context, search dialog 7, month calendar
  // 2, locate dialog 18, navigator 1 + 18 hints, and the ADO switch.
  EXPECT_EQ(ExpectSameHolderValues(&local, GlobalIntl), 11 + 41 + 39 + 34 + 16 + 25 + 11 + 7 + 2 + 18 + 19 + 1);
  // Connected itself is not copied, so the global object does not count as a connected instance.
  EXPECT_FALSE(GlobalIntl->Connected());
  EXPECT_EQ(GlobalIntl->VersionInfoPower(), "2000.20");
}

TEST_F(IntlTest, ConnectingCopiesTheSettings) {
  TwwIntl local(nullptr);
  // The hook's body is empty because it is never called here; the test only checks that the
  // handler arrives with the same object and the same method.
  struct THookSink : TObject {
    void Hook(TObject*, TField*, String&, bool&) {}
  } sink;
  // Each value set here differs from the initial one listed in FreshInstanceHasItsInitialSettings,
  // so a setting that was not copied would still show its initial value in the global object.
  local.SetOKCancelBitmapped(false);
  local.SetBtnOKCaption("&Ja");
  local.SetBtnCancelCaption("Abbrechen");
  local.SetCheckBoxInGridStyle(cbStyleXmark);
  local.SetFilterMemoSize(1024);
  local.SetUseLocateMethodForSearch(false);
  local.SetDialogFontStyle(TFontStyles{fsBold, fsItalic});
  local.SetDefaultEpochYear(1930);
  local.SetReopenTableOnClearRange(false);
  local.SetOnValidationErrorUsingMask(TwwPictureValidationError(&sink, &THookSink::Hook));
  // Connecting comes last because it copies the state of that moment; most of the setters above
  // would not reach the global object afterwards.
  local.SetConnected(true);

  TwwIntl* global = GlobalIntl;
  EXPECT_FALSE(global->OKCancelBitmapped());
  EXPECT_EQ(global->BtnOKCaption(), "&Ja");
  EXPECT_EQ(global->BtnCancelCaption(), "Abbrechen");
  EXPECT_EQ(global->CheckBoxInGridStyle(), cbStyleXmark);
  EXPECT_EQ(global->FilterMemoSize(), 1024);
  EXPECT_FALSE(global->UseLocateMethodForSearch());
  EXPECT_EQ(global->DialogFontStyle(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(global->DefaultEpochYear(), 1930);
  EXPECT_FALSE(global->ReopenTableOnClearRange());
  EXPECT_EQ(global->OnValidationErrorUsingMask().Data(), &sink);
  EXPECT_TRUE(global->OnValidationErrorUsingMask() == local.OnValidationErrorUsingMask());
}

TEST_F(IntlTest, FreshInstanceHasItsInitialSettings) {
  TwwIntl intl(nullptr);
  // Other tests lean on these initial values: they recognize an untouched global object by "&OK",
  // cbStyleAuto or "No matches found". Changing a default means changing those expectations as
  // well.
  EXPECT_TRUE(intl.OKCancelBitmapped());
  EXPECT_EQ(intl.BtnOKCaption(), "&OK");
  EXPECT_EQ(intl.BtnCancelCaption(), "Cancel");
  EXPECT_EQ(intl.CheckBoxInGridStyle(), cbStyleAuto);
  EXPECT_EQ(intl.FilterMemoSize(), 65536);
  EXPECT_EQ(intl.IniFileName(), "");
  EXPECT_TRUE(intl.UseLocateMethodForSearch());
  EXPECT_TRUE(intl.DialogFontStyle().Empty());
  EXPECT_EQ(intl.DefaultEpochYear(), 1950);
  EXPECT_TRUE(intl.ReopenTableOnClearRange());
  EXPECT_FALSE(intl.Connected());
  EXPECT_FALSE(intl.OnValidationErrorUsingMask().Assigned());
  // A few texts from each kind of holder, as the dialogs show them.
  EXPECT_EQ(intl.UserMessages()->wwDBGridDiscardChanges, "Discard changes to this record?");
  EXPECT_EQ(intl.Navigator()->ConfirmDeleteMessage, "Delete record?");
  EXPECT_EQ(intl.Navigator()->Hints()->PriorPageHint, "Move backward %d records");
  EXPECT_EQ(intl.RichEdit()->MenuLabels()->SelectallCaption, "Select A&ll");
  EXPECT_EQ(intl.RichEdit()->TabDialog()->HelpContext, 0);
  EXPECT_TRUE(intl.ADO()->UseLocateWhenFindingValue);
}

TEST_F(IntlTest, VersionIgnoresAssignment) {
  TwwIntl intl(nullptr);
  intl.SetVersionInfoPower("X");
  // The same attempt through the published property. A stream contains VersionInfoPower, so
  // reading one back assigns it, and that has to pass without effect.
  SetStrProp(&intl, "VersionInfoPower", "X");
  EXPECT_EQ(intl.VersionInfoPower(), "2000.20");
}

TEST_F(IntlTest, IniFileNameIsABaseName) {
  const struct {
    const char* local;
    const char* global;
  } cases[] = {
      {"grids", "grids.ini"},
      {"x.ini", "x.ini.ini"},  // a name ending in ".ini" gets a second one
      {"", ""},
      {".ini", ""},
      {".INI", ".INI.ini"},  // only exactly ".ini" counts as empty
  };
  for (const auto& c : cases) {
    // The marker shows that an empty result was really copied: for "" and ".ini" the global name
    // must change from "before" to "", not just stay as it was. The global object lives on from
    // case to case, so the marker is set again each time.
    GlobalIntl->SetIniFileName("before");
    TwwIntl local(nullptr);
    local.SetIniFileName(c.local);
    // The extension is added while copying to the global object. The local one keeps the bare
    // name, as the stream tests show with "layouts".
    local.SetConnected(true);
    EXPECT_EQ(GlobalIntl->IniFileName(), c.global) << c.local;
  }
}

TEST_F(IntlTest, OnlyTheCheckBoxStyleIsForwardedAtOnce) {
  TwwIntl local(nullptr);
  local.SetCheckBoxInGridStyle(cbStyleXmark);
  EXPECT_EQ(GlobalIntl->CheckBoxInGridStyle(), cbStyleAuto);  // not connected yet

  local.SetConnected(true);
  // On a connected instance this setter passes the style on by itself, without another
  // application.
  local.SetCheckBoxInGridStyle(cbStyleCheckmark);
  // This text and the caption below change the local object only. The global one keeps its initial
  // texts until ApplyToGlobalIntl copies everything again.
  local.UserMessages()->LocateNoMatches = "Nothing";
  local.SetBtnOKCaption("&Yes");
  EXPECT_EQ(GlobalIntl->CheckBoxInGridStyle(), cbStyleCheckmark);
  EXPECT_EQ(GlobalIntl->UserMessages()->LocateNoMatches, "No matches found");
  EXPECT_EQ(GlobalIntl->BtnOKCaption(), "&OK");

  local.ApplyToGlobalIntl();
  EXPECT_EQ(GlobalIntl->UserMessages()->LocateNoMatches, "Nothing");
  EXPECT_EQ(GlobalIntl->BtnOKCaption(), "&Yes");
}

TEST_F(IntlTest, TheGlobalObjectNeverAppliesToItself) {
  TwwIntl* global = GlobalIntl;
  // The name makes a self-copy visible: copying adds the extension, so applying the object to
  // itself would turn "grids" into "grids.ini".
  global->SetIniFileName("grids");
  global->ApplyToGlobalIntl();
  global->SetConnected(true);
  global->SetCheckBoxInGridStyle(cbStyleXmark);
  EXPECT_EQ(global->IniFileName(), "grids");
  EXPECT_EQ(global->CheckBoxInGridStyle(), cbStyleXmark);
}

TEST_F(IntlTest, TheLastConnectedInstanceWins) {
  TwwIntl first(nullptr), second(nullptr);
  first.Navigator()->Hints()->FirstHint = "first";
  second.Navigator()->Hints()->FirstHint = "second";
  // The order of connecting decides, not the order of construction: second is connected first and
  // stays connected, yet first replaces its text in the global object.
  second.SetConnected(true);
  first.SetConnected(true);
  EXPECT_EQ(GlobalIntl->Navigator()->Hints()->FirstHint, "first");
}

TEST_F(IntlTest, TheGlobalObjectIsOwnedByTheApplicationAndFreedOnce) {
  TwwIntl* global = GlobalIntl;
  EXPECT_TRUE(GlobalIntl.Exists());
  // The cast gives both sides the same pointer type for the comparison.
  EXPECT_EQ(global->Owner(), static_cast<TComponent*>(Application.Get()));
  // A changed text tells the old object from the fresh one made at the end, which must show the
  // initial text again.
  global->UserMessages()->LocateNoMatches = "changed";

  delete global;
  EXPECT_FALSE(GlobalIntl.Exists());
  // The deleted object must also be gone from the application's component list, or the application
  // would free it a second time when it ends.
  for (int i = 0; i < Application->ComponentCount(); ++i)
    EXPECT_EQ(dynamic_cast<TwwIntl*>(Application->Components(i)), nullptr);
  // A later use makes a fresh one.
  EXPECT_EQ(GlobalIntl->UserMessages()->LocateNoMatches, "No matches found");
}

// --- Streams -------------------------------------------------------------------------------

class StreamedIntlTest : public IntlTest {
 protected:
  void SetUp() override {
    IntlTest::SetUp();
    // The reader creates components from the class names in the text, so TForm has to be
    // registered before "object Form1: TForm" can be read.
    RegisterClass(TForm::StaticClass());
  }
};

TEST_F(StreamedIntlTest, AStreamedConnectedInstanceAppliesItselfAfterLoading) {
  // Connected comes before the text here, so only the application after loading can copy it.
  const String text =
      "object Form1: TForm\r\n"
      "  object wwIntl1: TwwIntl\r\n"
      "    Connected = True\r\n"
      "    UserMessages.LocateNoMatches = 'Keine Treffer'\r\n"
      "    Navigator.Hints.FirstHint = 'Zum Anfang'\r\n"
      "    RichEdit.TabDialog.HelpContext = 42\r\n"
      "    IniFileName = 'grids'\r\n"
      "  end\r\n"
      "end\r\n";
  // No target is passed, so the reader creates the form itself and the caller owns it. The
  // settings object belongs to the form and is freed with it.
  std::unique_ptr<TComponent> form(ComponentFromText(text));
  auto* read = dynamic_cast<TwwIntl*>(form->FindComponent("wwIntl1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(GlobalIntl->UserMessages()->LocateNoMatches, "Keine Treffer");
  EXPECT_EQ(GlobalIntl->Navigator()->Hints()->FirstHint, "Zum Anfang");
  EXPECT_EQ(GlobalIntl->RichEdit()->TabDialog()->HelpContext, 42);
  // The text says 'grids'; the extension proves that the value came through the normal application
  // and was not written directly into the global object.
  EXPECT_EQ(GlobalIntl->IniFileName(), "grids.ini");
}

TEST_F(StreamedIntlTest, AFreshInstanceStreamsEveryValueAndLeavesOutDeclaredDefaults) {
  TwwIntl fresh(nullptr);
  fresh.SetName("wwIntl1");
  const String text = ComponentToText(&fresh);
  // Declared defaults are left out while unchanged; every other property is written.
  for (const char* left : {"UseLocateWhenFindingValue", "HelpContext", "UseLocateMethodForSearch", "DefaultEpochYear"})
    EXPECT_EQ(text.find(left), String::npos) << left;
  // The entry's own form says what is expected: one with "=" must be in the text, one without must
  // be missing. Only ADO.UseLocateWhenFindingValue has no "=". In the last entry #39 is how the
  // text format writes an apostrophe inside a string.
  for (const char* line :
       {"  ADO.UseLocateWhenFindingValue", "  OKCancelBitmapped = True\r\n", "  BtnOKCaption = '&OK'\r\n",
        "  CheckBoxInGridStyle = cbStyleAuto\r\n", "  VersionInfoPower = '2000.20'\r\n",
        "  FilterMemoSize = 65536\r\n", "  IniFileName = ''\r\n", "  DialogFontStyle = []\r\n",
        "  Connected = False\r\n", "  FilterDialog.SummaryCaption = ''\r\n",
        "  RichEdit.TabDialog.TabDlgCaption = 'Tab'\r\n",
        "  UserMessages.RichEditMSWordNotFound = 'Unable to start Microsoft Word'#39's Spell Checker.'\r\n"})
    EXPECT_EQ(text.find(line) != String::npos, String(line).find('=') != String::npos) << line;

  TwwIntl read(nullptr);
  // With a target given, the text is read into that object. Properties left out of the text keep
  // what the constructor gave them, so a declared default must equal the constructor's value or
  // the comparison below fails.
  ComponentFromText(text, &read);
  ExpectSameHolderValues(&fresh, &read);
}

TEST_F(StreamedIntlTest, ChangedValuesReadBackIncludingEmptiedTexts) {
  TwwIntl changed(nullptr);
  changed.SetName("wwIntl1");
  // This has to run before the single settings below, because it would overwrite the emptied
  // FirstHint.
  SetDistinctValues(&changed);
  // An emptied text must still be written. If it were left out, the reader would keep the initial
  // "Cancel" and the user's empty caption would be lost.
  changed.SetBtnCancelCaption("");
  changed.Navigator()->Hints()->FirstHint = "";
  changed.SetDefaultEpochYear(1960);
  changed.SetUseLocateMethodForSearch(false);
  changed.SetDialogFontStyle(TFontStyles{fsUnderline});
  changed.SetCheckBoxInGridStyle(cbStyleCheckmark);
  changed.SetFilterMemoSize(4096);
  changed.SetIniFileName("layouts");
  changed.SetOKCancelBitmapped(false);
  const String text = ComponentToText(&changed);
  // The year is missing from a fresh instance's text and appears here because 1960 is no longer
  // the default 1950.
  EXPECT_NE(text.find("  DefaultEpochYear = 1960\r\n"), String::npos);
  EXPECT_NE(text.find("  BtnCancelCaption = ''\r\n"), String::npos);

  TwwIntl read(nullptr);
  ComponentFromText(text, &read);
  EXPECT_FALSE(GlobalIntl.Exists());  // not connected: nothing applied
  // This covers values inside holders only, so the object's own settings are checked singly below.
  ExpectSameHolderValues(&changed, &read);
  EXPECT_EQ(read.BtnCancelCaption(), "");
  EXPECT_EQ(read.Navigator()->Hints()->FirstHint, "");
  EXPECT_EQ(read.DefaultEpochYear(), 1960);
  EXPECT_FALSE(read.UseLocateMethodForSearch());
  EXPECT_EQ(read.DialogFontStyle(), TFontStyles{fsUnderline});
  EXPECT_EQ(read.CheckBoxInGridStyle(), cbStyleCheckmark);
  EXPECT_EQ(read.FilterMemoSize(), 4096);
  EXPECT_EQ(read.IniFileName(), "layouts");
  EXPECT_FALSE(read.OKCancelBitmapped());
}

// --- Refused picture-mask input ------------------------------------------------------------

class TMaskHook : public TObject {
 public:
  // When empty, the hook leaves the message it was given as it is.
  String NewMessage;
  // When true, the hook clears DoDefault, which stops both the beep and the exception.
  bool Accept = false;
  TObject* SeenSender = nullptr;
  TField* SeenField = nullptr;
  String SeenMessage;
  int Calls = 0;

  // Msg and DoDefault are references, and the hook answers through them. The incoming message is
  // recorded before it is replaced, so SeenMessage holds the library's text and not NewMessage.
  void Refused(TObject* Sender, TField* Field, String& Msg, bool& DoDefault) {
    ++Calls;
    SeenSender = Sender;
    SeenField = Field;
    SeenMessage = Msg;
    if (!NewMessage.empty()) Msg = NewMessage;
    if (Accept) DoDefault = false;
  }
  // The handler points to this object without owning it, so the hook must outlive every refusal
  // that may call it.
  TwwPictureValidationError Handler() { return TwwPictureValidationError(this, &TMaskHook::Refused); }
};

// The message raised by the refusal, or "accepted" when it returned normally; Beeps counts the
// beeps it sounded.
String Refusal(TwwIntl* Intl, TObject* Sender, TField* Field, int& Beeps) {
  // BeepCount is a running total, so only the difference across the call belongs to this refusal.
  const Integer before = BeepCount();
  String result = "accepted";
  try {
    // Only EInvalidOperation counts as a refusal; an exception of another type passes through and
    // fails the test.
    Intl->RaiseMaskValidationError(Sender, Field);
  } catch (const EInvalidOperation& e) {
    result = e.Message();
  }
  Beeps = BeepCount() - before;
  return result;
}

TEST_F(IntlTest, RefusedMaskInputBeepsAndRaisesUnlessTheHookAccepts) {
  TStringField field(nullptr);
  TObject sender;
  TMaskHook hook;
  int beeps = 0;

  EXPECT_EQ(Refusal(GlobalIntl, &sender, &field, beeps), "Invalid input value.  Use escape key to abandon changes");
  EXPECT_EQ(beeps, 1);

  // Set directly on the global object, so no connected instance is involved here.
  GlobalIntl->SetOnValidationErrorUsingMask(hook.Handler());
  hook.NewMessage = "Nur Ziffern";
  EXPECT_EQ(Refusal(GlobalIntl, &sender, &field, beeps), "Nur Ziffern");
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(hook.SeenSender, &sender);
  EXPECT_EQ(hook.SeenField, &field);
  EXPECT_EQ(hook.SeenMessage, "Invalid input value.  Use escape key to abandon changes");

  // NewMessage is still set, so this also shows that accepting wins over a replaced message:
  // nothing is raised and nothing sounds.
  hook.Accept = true;
  EXPECT_EQ(Refusal(GlobalIntl, &sender, &field, beeps), "accepted");
  EXPECT_EQ(beeps, 0);
  // There were three refusals but two calls, because the first came before the hook was set.
  EXPECT_EQ(hook.Calls, 2);
}

TEST_F(IntlTest, AConnectedHookThatAcceptsSilencesTheGlobalRefusal) {
  TMaskHook hook;
  hook.Accept = true;
  TwwIntl local(nullptr);
  local.SetOnValidationErrorUsingMask(hook.Handler());
  local.SetConnected(true);
  int beeps = 0;
  // The refusal is asked of the global object while the hook was set on the local one, so the
  // single call proves that connecting copied the handler. The hook only stores the sender and
  // field, so null is fine for both.
  EXPECT_EQ(Refusal(GlobalIntl, nullptr, nullptr, beeps), "accepted");
  EXPECT_EQ(beeps, 0);
  EXPECT_EQ(hook.Calls, 1);
}

// --- Dialog buttons ------------------------------------------------------------------------

class DialogButtonTest : public IntlTest {
 protected:
  // The base set-up runs first, so each button test starts with the initial captions and font
  // style.
  void SetUp() override {
    IntlTest::SetUp();
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(0, 0, 300, 200);
    form_->Show();
  }
  void TearDown() override {
    // The form goes first and takes the buttons it owns with it; only then is the global settings
    // object deleted.
    form_.reset();
    IntlTest::TearDown();
  }
  std::unique_ptr<TForm> form_;
};

TEST_F(DialogButtonTest, APlainOKButtonAt96PixelsPerInch) {
  // The pixel sizes below hold for 96 pixels per inch only, so on another density the test stops
  // here.
  ASSERT_EQ(Screen->PixelsPerInch(), 96);
  GlobalIntl->SetOKCancelBitmapped(false);
  TButton* ok = GlobalIntl->CreateDialogButton(form_.get(), bkOK);
  EXPECT_EQ(dynamic_cast<TBitBtn*>(ok), nullptr);
  EXPECT_EQ(ok->Owner(), form_.get());
  EXPECT_EQ(ok->Parent(), form_.get());
  // The form is shown but the new button is not; making it visible is left to the caller.
  EXPECT_FALSE(ok->Visible());
  EXPECT_EQ(ok->Width(), 77);
  EXPECT_EQ(ok->Height(), 24);
  EXPECT_EQ(ok->Caption(), "&OK");
  EXPECT_EQ(ok->ModalResult(), mrOk);
  EXPECT_FALSE(ok->Cancel());
}

TEST_F(DialogButtonTest, ABitmappedCancelButtonInTheDialogLook) {
  // OKCancelBitmapped is left at its initial True, which is why a TBitBtn is expected. It is 27
  // pixels high, against 24 for the plain button.
  GlobalIntl->SetDialogFontStyle(TFontStyles{fsBold});
  TButton* cancel = GlobalIntl->CreateDialogButton(form_.get(), bkCancel);
  auto* bitBtn = dynamic_cast<TBitBtn*>(cancel);
  ASSERT_NE(bitBtn, nullptr);
  EXPECT_EQ(cancel->Parent(), form_.get());
  EXPECT_FALSE(cancel->Visible());
  EXPECT_EQ(cancel->Width(), 77);
  EXPECT_EQ(cancel->Height(), 27);
  EXPECT_EQ(cancel->Caption(), "Cancel");
  EXPECT_EQ(cancel->ModalResult(), mrCancel);
  EXPECT_TRUE(cancel->Cancel());
  EXPECT_EQ(bitBtn->Margin(), 2);
  EXPECT_EQ(bitBtn->Layout(), blGlyphLeft);
  EXPECT_EQ(bitBtn->NumGlyphs(), 2);
  EXPECT_EQ(bitBtn->Spacing(), -1);
  // A negative height measures the characters alone: 8 points at 96 pixels per inch give 8 * 96 /
  // 72 = 10.67, rounded to 11.
  EXPECT_EQ(cancel->Font()->Height(), -11);
  EXPECT_EQ(cancel->Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(cancel->Font()->Style(), TFontStyles{fsBold});
  EXPECT_EQ(cancel->Font()->Color(), clWindowText);
}

TEST_F(DialogButtonTest, CaptionsComeFromTheSettingsAtTheTimeTheButtonIsMade) {
  TButton* help = GlobalIntl->CreateDialogButton(form_.get(), bkHelp);
  EXPECT_EQ(help->Caption(), "Help");
  TButton* first = GlobalIntl->CreateDialogButton(form_.get(), bkOK);
  EXPECT_EQ(first->Caption(), "&OK");  // the kind's own caption replaced
  // The caption is copied into a button when it is made, so the new text reaches next while first
  // keeps "&OK".
  GlobalIntl->SetBtnOKCaption("&Yes");
  TButton* next = GlobalIntl->CreateDialogButton(form_.get(), bkOK);
  EXPECT_EQ(next->Caption(), "&Yes");
  EXPECT_EQ(first->Caption(), "&OK");
  EXPECT_EQ(next->ModalResult(), mrOk);
}

}  // namespace
