// The 59 built-in routines, in registration order. Each reads its arguments from its parameter
// list and computes with the class library's routine of the same meaning; text and number
// conversions follow the runtime's format settings, never the machine's locale.
#include <cmath>
#include <limits>

#include "platform/gui/Dialogs.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/MaskText.h"
#include "platform/runtime/MathUtils.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Threads.h"
#include "report/foundation/ReportUtils.h"
#include "report/script/SystemFunction.h"

namespace {

// Shared by Checked for a not-a-number and by Fits32 for a figure out of range, so a script sees
// the same message for both.
constexpr const char* kInvalidOp = "Invalid floating point operation";

// The class library's floating-point errors instead of infinities and not-a-numbers.
Extended Checked(Extended value) {
  // A not-a-number comes from an operand outside a function's domain: Sqrt(-1) and Ln(-1) both end
  // here as EInvalidOp. Frac and Int pass their argument through Checked before they truncate it,
  // so an infinite X is reported as an overflow instead of turning into infinity minus infinity,
  // which is a not-a-number.
  if (std::isnan(value)) throw EInvalidOp(kInvalidOp);
  // Exp(100000) is beyond the floating-point range, so std::exp returns infinity and the script
  // gets EOverflow. Infinities of either sign are caught. A result too small to represent is no
  // error here and passes as zero or a tiny number.
  if (std::isinf(value)) throw EOverflow("Floating point overflow");
  return value;
}

// Cotan and Ln test their operand for zero and call this before they compute. Without that test 1
// / 0 and std::log(0) would both give an infinity, and Checked would report an overflow instead of
// a division by zero. For example, Cotan(0) has the tangent 0 and stops here. Since this never
// returns, the code after the test can count on an operand other than zero.
[[noreturn]] void RaiseDivisionByZero() { throw EZeroDivide("Floating point division by zero"); }

// A whole number a 32-bit result holds; anything else would print a wrong figure.
Integer Fits32(Int64 value) {
  // The range is tested while the value still has 64 bits, because afterwards the damage could not
  // be seen: 3000000000 cast to 32 bits would come out as -1294967296. Both limits are allowed, so
  // 2147483647 passes and 2147483648 raises. Round and Trunc send their results through here,
  // since their declarations promise the script an Integer.
  if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max())
    throw EInvalidOp(kInvalidOp);
  return static_cast<Integer>(value);
}

// The cast matters where char is signed: a byte such as 195 would then be -61, count as less than
// a space, and be trimmed off the end of a text. As unsigned, only the values 0 to 32 match, which
// takes in tab (9), line feed (10) and carriage return (13) besides the space. Trim, TrimLeft and
// TrimRight share this test, so they agree on what is blank.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Only the 26 ASCII letters change, by the fixed distance of 32: 'a' is 97 and 'A' is 65. Other
// bytes come back as they are, whatever the locale, so the text keeps its length. UpperCase and
// CompareText both use this, so CompareText gives 0 for two texts exactly when UpperCase makes
// them equal.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
// The way back for the same letters: 'Z' is 90 and becomes 'z', 122. Digits, punctuation and bytes
// above 127 are left alone.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// A window or a sound belongs to the main thread: a worker hands it over and goes on.
void OnMainThread(TThreadMethod aAction) {
  // On the main thread the action has finished when this returns. From a worker it is only queued,
  // under no particular thread, and may run after the calling routine has ended. An action must
  // therefore own what it needs: capture by value, and never a reference to a local or to the
  // routine object.
  if (IsMainThread()) aAction();
  else TThread::Queue(nullptr, std::move(aAction));
}

}  // namespace

// The bodies may hold commas: they come last.
#define RA_ROUTINE_CLASS(Class, Category, Declaration, Extra, ...)  \
  class Class : public Category {                                  \
    KOVAR_CLASS(Class, Category)                                   \
    Class() = default;                                             \
    String GetDeclaration() const override { return Declaration; } \
    Extra                                                          \
    void ExecuteFunction() override { __VA_ARGS__ }                \
  };
// The empty Extra leaves IsFunction and HasParams as the category class answers them. Braces do
// not shield a comma from the preprocessor, so a body such as "index = IntegerParam(1), count =
// IntegerParam(2)" arrives in several pieces, which __VA_ARGS__ puts together again. The indexes a
// body reads count from 0 in the order of its Declaration text, and the types must agree with that
// text: StrToIntDef reads StringParam(0) and then IntegerParam(1). Change the two together.
#define RA_FUNCTION(Class, Category, Declaration, ...) RA_ROUTINE_CLASS(Class, Category, Declaration, , __VA_ARGS__)
// A procedure has no result; what it changes goes back through WriteParam to the position of a var
// parameter, 0 for Delete and 1 for Insert. Script positions count from 1 and the string's from 0,
// hence the index - 1 in their bodies. Delete on "abcdef" with 2 and 3 erases three characters
// from offset 1 and leaves "aef"; an index outside the text changes nothing. Insert clamps
// instead: index 10 in "abc" becomes 4, which appends.
#define RA_PROCEDURE(Class, Category, Declaration, ...) \
  RA_ROUTINE_CLASS(Class, Category, Declaration, bool IsFunction() const override { return false; }, __VA_ARGS__)
// For functions declared without a parameter list: CurrentDate, CurrentDateTime and CurrentTime.
// They share one number, Now(), whose whole part is the day and whose fraction is the time of day.
// With 45000.75, CurrentDate gives 45000 and CurrentTime gives 0.75, which is 18:00. CurrentTime
// reads the clock once into a local, because two readings around midnight could take the whole
// part from another day.
#define RA_BARE_FUNCTION(Class, Category, Declaration, ...) \
  RA_ROUTINE_CLASS(Class, Category, Declaration, bool HasParams() const override { return false; }, __VA_ARGS__)
// A function of one Extended whose result is the library function's, checked.
#define RA_UNARY_MATH(Name, LibraryCall)                                                                      \
  RA_FUNCTION(Tra##Name##Function, TraMathFunction, "function " #Name "(X: Extended): Extended;", \
              SetExtendedResult(Checked(LibraryCall(ExtendedParam(0))));)

// ---- strings --------------------------------------------------------------------------------

RA_FUNCTION(TraCapitalizeFunction, TraStringFunction, "function Capitalize(const S: String): String;",
            SetResult(ppCapitalizeWords(StringParam(0)));)
RA_FUNCTION(TraCopyFunction, TraStringFunction, "function Copy(S: String; Index, Count: Integer): String;", {
  const String s = StringParam(0);
  const Integer index = std::max(IntegerParam(1), 1);
  const Integer count = IntegerParam(2);
  SetResult(count <= 0 || index > static_cast<Integer>(s.size()) ? String()
                                                                   : s.substr(static_cast<std::size_t>(index - 1),
                                                                              static_cast<std::size_t>(count)));
})
RA_PROCEDURE(TraDeleteFunction, TraStringFunction, "procedure Delete(var S: String; Index, Count: Integer);", {
  String s = StringParam(0);
  const Integer index = IntegerParam(1), count = IntegerParam(2);
  if (index >= 1 && index <= static_cast<Integer>(s.size()) && count > 0)
    s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
  WriteParam(0, &s);
})
RA_PROCEDURE(TraInsertFunction, TraStringFunction, "procedure Insert(Source: String; var S: String; Index: Integer);", {
  const String source = StringParam(0);
  String s = StringParam(1);
  const Integer index = std::clamp(IntegerParam(2), 1, static_cast<Integer>(s.size()) + 1);
  s.insert(static_cast<std::size_t>(index - 1), source);
  WriteParam(1, &s);
})
RA_FUNCTION(TraLengthFunction, TraStringFunction, "function Length(S: String): Integer;",
            SetIntegerResult(static_cast<Integer>(StringParam(0).size()));)
RA_FUNCTION(TraPosFunction, TraStringFunction, "function Pos(Substr: String; S: String): Integer;", {
  const String sub = StringParam(0), s = StringParam(1);
  const std::size_t at = sub.empty() ? String::npos : s.find(sub);
  SetIntegerResult(at == String::npos ? 0 : static_cast<Integer>(at) + 1);
})
RA_FUNCTION(TraCompareTextFunction, TraStringFunction, "function CompareText(const S1, S2: string): Integer;", {
  const String a = StringParam(0), b = StringParam(1);
  const std::size_t common = std::min(a.size(), b.size());
  Integer result = static_cast<Integer>(a.size()) - static_cast<Integer>(b.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Bytes are compared as unsigned, so those above 127 rank after the ASCII letters on every
    // platform. Both sides are put in upper case first: "a" against "B" gives 65 - 66 = -1.
    const int d = static_cast<unsigned char>(UpperAscii(a[i])) - static_cast<unsigned char>(UpperAscii(b[i]));
    // The first difference decides and replaces the length difference that result started with.
    // "abd" against "ABCZ" gives 68 - 67 = 1 at the third character, although the first text is
    // shorter. Without a difference in the common part the lengths decide: "abc" against "AB"
    // gives 1, and texts equal but for case give 0.
    if (d != 0) {
      result = d;
      break;
    }
  }
  SetIntegerResult(result);
})
RA_FUNCTION(TraUpperCaseFunction, TraStringFunction, "function UpperCase(const S: String): String;", {
  String s = StringParam(0);
  for (char& c : s) c = UpperAscii(c);
  SetResult(s);
})
RA_FUNCTION(TraLowerCaseFunction, TraStringFunction, "function LowerCase(const S: String): String;", {
  String s = StringParam(0);
  for (char& c : s) c = LowerAscii(c);
  SetResult(s);
})
RA_FUNCTION(TraTrimFunction, TraStringFunction, "function Trim(const S: String): String;", {
  const String s = StringParam(0);
  std::size_t first = 0, last = s.size();
  while (first < last && IsBlankOrControl(s[first])) ++first;
  while (last > first && IsBlankOrControl(s[last - 1])) --last;
  SetResult(s.substr(first, last - first));
})
RA_FUNCTION(TraTrimLeftFunction, TraStringFunction, "function TrimLeft(const S: String): String;", {
  const String s = StringParam(0);
  std::size_t first = 0;
  while (first < s.size() && IsBlankOrControl(s[first])) ++first;
  SetResult(s.substr(first));
})
RA_FUNCTION(TraTrimRightFunction, TraStringFunction, "function TrimRight(const S: String): String;", {
  const String s = StringParam(0);
  std::size_t last = s.size();
  while (last > 0 && IsBlankOrControl(s[last - 1])) --last;
  SetResult(s.substr(0, last));
})

// ---- conversions ----------------------------------------------------------------------------

RA_FUNCTION(TraStrToCurrFunction, TraConversionFunction, "function StrToCurr(const S: String): Currency;",
            SetCurrencyResult(StrToCurr(StringParam(0)));)
RA_FUNCTION(TraStrToDateFunction, TraConversionFunction, "function StrToDate(const S: String): Date;",
            SetDateResult(StrToDate(StringParam(0)));)
RA_FUNCTION(TraStrToDateTimeFunction, TraConversionFunction, "function StrToDateTime(const S: String): DateTime;",
            SetDateResult(StrToDateTime(StringParam(0)));)
RA_FUNCTION(TraStrToFloatFunction, TraConversionFunction, "function StrToFloat(const S: String): Extended;",
            SetExtendedResult(StrToFloat(StringParam(0)));)
RA_FUNCTION(TraStrToIntFunction, TraConversionFunction, "function StrToInt(const S: String): Integer;",
            SetIntegerResult(StrToInt(StringParam(0)));)
RA_FUNCTION(TraStrToIntDefFunction, TraConversionFunction,
            "function StrToIntDef(const S: String; Default: Integer): Integer;",
            SetIntegerResult(StrToIntDef(StringParam(0), IntegerParam(1)));)
RA_FUNCTION(TraStrToTimeFunction, TraConversionFunction, "function StrToTime(const S: String): Time;",
            SetDateResult(StrToTime(StringParam(0)));)
RA_FUNCTION(TraCurrToStrFunction, TraConversionFunction, "function CurrToStr(Value: Currency): String;",
            SetResult(CurrToStr(CurrencyParam(0)));)
RA_FUNCTION(TraDateToStrFunction, TraConversionFunction, "function DateToStr(aDate: Date): String;",
            SetResult(DateToStr(DateParam(0)));)
RA_FUNCTION(TraDateTimeToStrFunction, TraConversionFunction, "function DateTimeToStr(aDateTime: DateTime): String;",
            SetResult(DateTimeToStr(DateParam(0)));)
RA_FUNCTION(TraFloatToStrFunction, TraConversionFunction, "function FloatToStr(Value: Extended): String;",
            SetResult(FloatToStr(ExtendedParam(0)));)
RA_FUNCTION(TraIntToStrFunction, TraConversionFunction, "function IntToStr(Value: Integer): String;",
            SetResult(IntToStr(IntegerParam(0)));)
RA_FUNCTION(TraRGBFunction, TraConversionFunction, "function RGB(aRed, aGreen, aBlue: Integer): Integer;",
            SetIntegerResult((IntegerParam(0) & 255) | (IntegerParam(1) & 255) << 8 | (IntegerParam(2) & 255) << 16);)
RA_FUNCTION(TraTimeToStrFunction, TraConversionFunction, "function TimeToStr(aTime: Time): String;",
            SetResult(TimeToStr(DateParam(0)));)
RA_FUNCTION(TraChrFunction, TraConversionFunction, "function Chr(Value: Integer): Char;", {
  const char c = static_cast<char>(IntegerParam(0) & 255);
  WriteParam(ParamCount(), &c);
})

// ---- formats --------------------------------------------------------------------------------

RA_FUNCTION(TraFormatCurrFunction, TraFormatFunction,
            "function FormatCurr(const Format: String; Value: Currency): String;",
            SetResult(FormatCurr(StringParam(0), CurrencyParam(1)));)
RA_FUNCTION(TraFormatDateTimeFunction, TraFormatFunction,
            "function FormatDateTime(const Format: String; aDateTime: DateTime): String;",
            SetResult(FormatDateTime(StringParam(0), DateParam(1)));)
RA_FUNCTION(TraFormatFloatFunction, TraFormatFunction,
            "function FormatFloat(const Format: String; Value: Extended): String;",
            SetResult(FormatFloat(StringParam(0), ExtendedParam(1)));)
RA_FUNCTION(TraFormatMaskTextFunction, TraFormatFunction,
            "function FormatMaskText(const EditMask: String; const Value: String): String;",
            SetResult(FormatMaskText(StringParam(0), StringParam(1)));)
// The same operation under another name.
class TraFormatStringFunction : public TraFormatMaskTextFunction {
  // It needs a class of its own although it computes nothing new, because
  // raRegisterBuiltInFunctions takes a routine's script name from its class name. ExecuteFunction
  // is inherited, so a change to FormatMaskText changes FormatString too.
  KOVAR_CLASS(TraFormatStringFunction, TraFormatMaskTextFunction)
  TraFormatStringFunction() = default;
  // The parameters must keep the order and types of the base class's declaration: the inherited
  // body reads the mask from position 0 and the value from position 1.
  String GetDeclaration() const override {
    return "function FormatString(const EditMask: String; const Value: String): String;";
  }
};

// ---- dates and times ------------------------------------------------------------------------

RA_BARE_FUNCTION(TraCurrentDateFunction, TraDateTimeFunction, "function CurrentDate: Date;",
                 SetDateResult(std::trunc(Now()));)
RA_FUNCTION(TraDayOfWeekFunction, TraDateTimeFunction, "function DayOfWeek(aDate: DateTime): Integer;",
            SetIntegerResult(DayOfWeek(DateParam(0)));)
RA_BARE_FUNCTION(TraCurrentDateTimeFunction, TraDateTimeFunction, "function CurrentDateTime: DateTime;",
                 SetDateResult(Now());)
RA_BARE_FUNCTION(TraCurrentTimeFunction, TraDateTimeFunction, "function CurrentTime: DateTime;", {
  const Double now = Now();
  SetDateResult(now - std::trunc(now));
})
RA_FUNCTION(TraEncodeTimeFunction, TraDateTimeFunction, "function EncodeTime(Hour, Min, Sec, MSec: Integer): DateTime;",
            SetDateResult(EncodeTime(static_cast<Word>(IntegerParam(0)), static_cast<Word>(IntegerParam(1)),
                                     static_cast<Word>(IntegerParam(2)), static_cast<Word>(IntegerParam(3))));)
RA_PROCEDURE(TraDecodeTimeFunction, TraDateTimeFunction,
             "procedure DecodeTime(aTime: DateTime; var Hour, Min, Sec, MSec: Integer);", {
               Word parts[4] = {};
               DecodeTime(DateParam(0), parts[0], parts[1], parts[2], parts[3]);
               for (int i = 0; i < 4; ++i) {
                 // DecodeTime fills 16-bit Words, but the script's variables are declared Integer.
                 // WriteParam gets only an address, so each part is widened into a real Integer
                 // first and that one's address is passed.
                 const Integer part = parts[i];
                 // Position 0 is the time being decoded, so the parts start at 1: for 18:30:15.250
                 // the values 18, 30, 15 and 250 go to the positions 1 to 4.
                 WriteParam(i + 1, &part);
               }
             })
RA_FUNCTION(TraEncodeDateFunction, TraDateTimeFunction, "function EncodeDate(Year, Month, Day: Integer): DateTime;",
            SetDateResult(EncodeDate(static_cast<Word>(IntegerParam(0)), static_cast<Word>(IntegerParam(1)),
                                     static_cast<Word>(IntegerParam(2))));)
RA_PROCEDURE(TraDecodeDateFunction, TraDateTimeFunction,
             "procedure DecodeDate(aDate: DateTime; var Year, Month, Day: Integer);", {
               Word parts[3] = {};
               DecodeDate(DateParam(0), parts[0], parts[1], parts[2]);
               for (int i = 0; i < 3; ++i) {
                 // Widened for the same reason as in DecodeTime: the var parameters are Integers
                 // and the parts are Words.
                 const Integer part = parts[i];
                 // The date itself is at position 0. For 15 March 2024 the year 2024 goes to
                 // position 1, the month 3 to position 2 and the day 15 to position 3, in the
                 // order of the declaration.
                 WriteParam(i + 1, &part);
               }
             })

// ---- mathematics ----------------------------------------------------------------------------

RA_UNARY_MATH(ArcTan, std::atan)
RA_UNARY_MATH(Cos, std::cos)
RA_UNARY_MATH(Cosh, std::cosh)
RA_FUNCTION(TraCotanFunction, TraMathFunction, "function Cotan(X: Extended): Extended;", {
  const Extended tangent = std::tan(ExtendedParam(0));
  if (tangent == 0) RaiseDivisionByZero();
  SetExtendedResult(Checked(1 / tangent));
})
RA_UNARY_MATH(Exp, std::exp)
RA_FUNCTION(TraFracFunction, TraMathFunction, "function Frac(X: Extended): Extended;", {
  const Extended x = Checked(ExtendedParam(0));
  SetExtendedResult(x - std::trunc(x));
})
RA_FUNCTION(TraIntFunction, TraMathFunction, "function Int(X: Extended): Extended;",
            SetExtendedResult(std::trunc(Checked(ExtendedParam(0))));)
RA_FUNCTION(TraIntPowerFunction, TraMathFunction, "function IntPower(Base: Extended; Exponent: Integer): Extended;", {
  SetExtendedResult(Checked(::IntPower(ExtendedParam(0), IntegerParam(1))));
})
RA_FUNCTION(TraLnFunction, TraMathFunction, "function Ln(X: Extended): Extended;", {
  const Extended x = ExtendedParam(0);
  if (x == 0) RaiseDivisionByZero();
  SetExtendedResult(Checked(std::log(x)));
})
RA_FUNCTION(TraPowerFunction, TraMathFunction, "function Power(Base, Exponent: Extended): Extended;",
            SetExtendedResult(Checked(::Power(ExtendedParam(0), ExtendedParam(1))));)
RA_FUNCTION(TraRoundFunction, TraMathFunction, "function Round(X: Extended): Integer;",
            SetIntegerResult(Fits32(Round(ExtendedParam(0))));)
RA_UNARY_MATH(Sin, std::sin)
RA_FUNCTION(TraSqrFunction, TraMathFunction, "function Sqr(X: Extended): Extended;", {
  const Extended x = ExtendedParam(0);
  SetExtendedResult(Checked(x * x));
})
RA_UNARY_MATH(Sqrt, std::sqrt)
RA_UNARY_MATH(Tan, std::tan)
RA_UNARY_MATH(Tanh, std::tanh)
RA_FUNCTION(TraTruncFunction, TraMathFunction, "function Trunc(X: Extended): Integer;",
            SetIntegerResult(Fits32(Trunc(ExtendedParam(0))));)

// ---- utilities ------------------------------------------------------------------------------

class TraMessageBeepFunction : public TraUtilityFunction {
  // Written out because it is both a procedure and without parameters, a pair that neither
  // RA_PROCEDURE nor RA_BARE_FUNCTION gives. The declaration text and the two overrides below have
  // to agree with each other.
  KOVAR_CLASS(TraMessageBeepFunction, TraUtilityFunction)
  TraMessageBeepFunction() = default;
  String GetDeclaration() const override { return "procedure MessageBeep;"; }
  bool IsFunction() const override { return false; }
  bool HasParams() const override { return false; }
  void ExecuteFunction() override {
    // The lambda captures nothing, not even this, so it can still run from the queue when the
    // routine object is gone.
    OnMainThread([] { MessageBeep(0); });
  }
};
// The message is read here, on the calling thread, and copied into the lambda, since the parameter
// list may no longer exist when the main thread gets to a queued action. Called on the main
// thread, the script waits until the user closes the message; called from a worker, it goes on at
// once.
RA_PROCEDURE(TraShowMessageFunction, TraUtilityFunction, "procedure ShowMessage(const Msg: string);", {
  OnMainThread([text = StringParam(0)] { ShowMessage(text); });
})

void raRegisterBuiltInFunctions() {
  // A routine's class does nothing for scripts until it stands in this list, so a new one has to
  // be added here as well as defined above. The order of the entries is the order of registration.
  const TClass routines[] = {
      TraCapitalizeFunction::StaticClass(),     TraCopyFunction::StaticClass(),
      TraDeleteFunction::StaticClass(),         TraInsertFunction::StaticClass(),
      TraLengthFunction::StaticClass(),         TraPosFunction::StaticClass(),
      TraCompareTextFunction::StaticClass(),    TraUpperCaseFunction::StaticClass(),
      TraLowerCaseFunction::StaticClass(),      TraTrimFunction::StaticClass(),
      TraTrimLeftFunction::StaticClass(),       TraTrimRightFunction::StaticClass(),
      TraStrToCurrFunction::StaticClass(),      TraStrToDateFunction::StaticClass(),
      TraStrToDateTimeFunction::StaticClass(),  TraStrToFloatFunction::StaticClass(),
      TraStrToIntFunction::StaticClass(),       TraStrToIntDefFunction::StaticClass(),
      TraStrToTimeFunction::StaticClass(),      TraCurrToStrFunction::StaticClass(),
      TraDateToStrFunction::StaticClass(),      TraDateTimeToStrFunction::StaticClass(),
      TraFloatToStrFunction::StaticClass(),     TraIntToStrFunction::StaticClass(),
      TraRGBFunction::StaticClass(),            TraTimeToStrFunction::StaticClass(),
      TraChrFunction::StaticClass(),            TraFormatCurrFunction::StaticClass(),
      TraFormatDateTimeFunction::StaticClass(), TraFormatFloatFunction::StaticClass(),
      TraFormatMaskTextFunction::StaticClass(), TraFormatStringFunction::StaticClass(),
      TraCurrentDateFunction::StaticClass(),    TraDayOfWeekFunction::StaticClass(),
      TraCurrentDateTimeFunction::StaticClass(), TraCurrentTimeFunction::StaticClass(),
      TraEncodeTimeFunction::StaticClass(),     TraDecodeTimeFunction::StaticClass(),
      TraEncodeDateFunction::StaticClass(),     TraDecodeDateFunction::StaticClass(),
      TraArcTanFunction::StaticClass(),         TraCosFunction::StaticClass(),
      TraCoshFunction::StaticClass(),           TraCotanFunction::StaticClass(),
      TraExpFunction::StaticClass(),            TraFracFunction::StaticClass(),
      TraIntFunction::StaticClass(),            TraIntPowerFunction::StaticClass(),
      TraLnFunction::StaticClass(),             TraPowerFunction::StaticClass(),
      TraRoundFunction::StaticClass(),          TraSinFunction::StaticClass(),
      TraSqrFunction::StaticClass(),            TraSqrtFunction::StaticClass(),
      TraTanFunction::StaticClass(),            TraTanhFunction::StaticClass(),
      TraTruncFunction::StaticClass(),          TraMessageBeepFunction::StaticClass(),
      TraShowMessageFunction::StaticClass(),
  };
  for (TClass routine : routines) {
    // The name is the class's between "Tra" and "Function".
    const String name = routine->ClassName();
    // 3 is the length of "Tra" and 8 that of "Function". "TraCopyFunction" has 15 characters, so
    // 15 - 3 - 8 = 4 of them are taken from offset 3, which gives "Copy". Procedures carry the
    // same suffix: TraDeleteFunction becomes "Delete". A class named in any other way would be
    // registered under a wrongly cut name, and the name left over should be the one its
    // declaration text uses.
    TraFunctionRegistry::Register(name.substr(3, name.size() - 3 - 8), routine);
  }
}
