// Edit-mask character classes and the two ways of laying a value into a mask.
#include "platform/runtime/MaskText.h"

namespace {

enum class MaskChar { None, Literal, IntlLiteral, Directive, Mask, MaskOpt, FieldSeparator, Field };

// The fields ";save;blank" are recognised only in the last four characters of the mask.
MaskChar CharType(const String& mask, size_t i) {
  const size_t n = mask.size();
  if (i >= n) return MaskChar::None;
  const char c = mask[i];
  const bool escaped = i >= 1 && mask[i - 1] == '\\' && !(i >= 2 && mask[i - 2] == '\\');
  if (escaped) return MaskChar::Literal;
  const bool inFieldArea = n >= 4 && i + 4 >= n;
  if (c == ';' && inFieldArea) return MaskChar::FieldSeparator;
  if (inFieldArea && i >= 1 && mask[i - 1] == ';' && !(i >= 2 && mask[i - 2] == '\\')) return MaskChar::Field;
  switch (c) {
    case ':':
    case '/':
      return MaskChar::IntlLiteral;
    case '!':
    case '>':
    case '<':
    case '\\':
      return MaskChar::Directive;
    case 'l':
    case 'a':
    case 'c':
    case '9':
    case '#':
      return MaskChar::MaskOpt;
    case 'L':
    case 'A':
    case 'C':
    case '0':
      return MaskChar::Mask;
    default:
      return MaskChar::Literal;
  }
}

char LiteralChar(char c, const TFormatSettings& fs) {
  switch (c) {
    case ':': return fs.TimeSeparator;
    case '/': return fs.DateSeparator;
    case '_': return ' ';
    default: return c;
  }
}

bool IsLiteral(MaskChar t) { return t == MaskChar::Literal || t == MaskChar::IntlLiteral; }
bool IsPlace(MaskChar t) { return t == MaskChar::Mask || t == MaskChar::MaskOpt; }

// The index of the separator before the save field, or npos.
size_t SaveFieldSeparator(const String& mask) {
  if (mask.size() < 4) return String::npos;
  size_t first = String::npos;
  size_t second = String::npos;
  for (size_t i = mask.size(); i-- > mask.size() - 5 + 1 && second == String::npos;) {
    if (CharType(mask, i) != MaskChar::FieldSeparator) continue;
    if (first == String::npos) {
      first = i;
    } else {
      second = i;
    }
  }
  return second != String::npos ? second : first;
}

bool ReverseDirection(const String& mask) {
  for (size_t i = 0; i < mask.size(); ++i)
    if (mask[i] == '!' && CharType(mask, i) == MaskChar::Directive) return true;
  return false;
}

// The value holds only the characters typed into the places: insert the literals.
String InsertLiterals(const String& mask, const String& value, const TFormatSettings& fs) {
  String result = value;
  const char blank = ' ';
  if (!ReverseDirection(mask)) {
    size_t offset = 0;
    for (size_t m = 0; m < mask.size(); ++m) {
      const MaskChar t = CharType(mask, m);
      if (IsLiteral(t)) {
        result.insert(std::min(offset, result.size()), 1, LiteralChar(mask[m], fs));
        ++offset;
      } else if (IsPlace(t)) {
        if (offset >= result.size()) result += blank;
        ++offset;
      }
    }
    return result;
  }
  // From the right: short values are padded at the front.
  size_t offset = result.size();  // characters of the value still to the left
  for (size_t m = mask.size(); m-- > 0;) {
    const MaskChar t = CharType(mask, m);
    if (IsLiteral(t)) {
      result.insert(offset, 1, LiteralChar(mask[m], fs));
    } else if (IsPlace(t)) {
      if (offset == 0) {
        result.insert(result.begin(), blank);
      } else {
        --offset;
      }
    }
  }
  return result;
}

// The value holds the literals too: keep them in place and pad what is missing.
String PadLiterals(const String& mask, const String& value, const TFormatSettings& fs) {
  String result;
  size_t v = 0;
  for (size_t m = 0; m < mask.size(); ++m) {
    const MaskChar t = CharType(mask, m);
    if (IsLiteral(t)) {
      const char literal = LiteralChar(mask[m], fs);
      result += literal;
      if (v < value.size() && value[v] == literal) ++v;
    } else if (IsPlace(t)) {
      result += v < value.size() ? value[v++] : ' ';
    }
  }
  return result;
}

}  // namespace

bool MaskGetMaskSave(const String& editMask) {
  const size_t sep = SaveFieldSeparator(editMask);
  if (sep == String::npos || sep + 1 >= editMask.size()) return true;
  return editMask[sep + 1] != '0';
}

char MaskGetMaskBlank(const String& editMask) {
  const size_t sep = SaveFieldSeparator(editMask);
  if (sep == String::npos) return '_';
  const size_t next = editMask.find(';', sep + 1);
  if (next == String::npos || next + 1 >= editMask.size()) return '_';
  return editMask[next + 1];
}

String FormatMaskText(const String& editMask, const String& value) {
  return FormatMaskText(editMask, value, FormatSettings());
}

String FormatMaskText(const String& editMask, const String& value, const TFormatSettings& settings) {
  return MaskGetMaskSave(editMask) ? PadLiterals(editMask, value, settings) : InsertLiterals(editMask, value, settings);
}
