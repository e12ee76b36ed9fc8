#include "controls/foundation/PictureValidator.h"

#include <map>
#include <utility>
#include <vector>

#include "controls/foundation/TextHelpers.h"
#include "platform/runtime/Strings.h"

namespace {

// Positions are 1-based, as the picture language counts them, and full-width, so that long
// pictures and texts match by the same rules as short ones.
using Index = size_t;

bool IsLetter(char C) {
  const auto u = static_cast<unsigned char>(C);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u > 128;
}

// The characters that stop literal auto-fill.
bool IsSpecial(char C) {
  switch (C) {
    case '\0': case '!': case '#': case '&': case '*': case ',': case '?': case '@': case '[':
    case ']': case '{': case '}': case '~':
      return true;
    default:
      return false;
  }
}

bool IsComplete(TPictureMatch R) { return R == pmComplete || R == pmAmbiguous; }
bool IsIncomplete(TPictureMatch R) { return R == pmIncomplete || R == pmIncompleteNoFill; }

char AsciiUpper(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; }
char CodePageUpper(char C) { return AnsiUpperCase(String(1, C))[0]; }
char CodePageLower(char C) { return AnsiLowerCase(String(1, C))[0]; }

bool PictureIsWellFormed(const String& Picture) {
  if (Picture.empty()) return false;
  const char last = Picture.back();
  if (last == ';') return false;
  if (last == '*' && (Picture.size() < 2 || Picture[Picture.size() - 2] != ';')) return false;
  long brackets = 0, braces = 0;
  for (size_t i = 0; i < Picture.size(); ++i) {
    switch (Picture[i]) {
      case ';': ++i; break;
      case '[': ++brackets; break;
      case ']': --brackets; break;
      case '{': ++braces; break;
      case '}': --braces; break;
      default: break;
    }
  }
  return brackets == 0 && braces == 0;
}

// One match of a text against a picture: the picture position I, the text position J, and the
// text, rewritten as it is matched. Term is the position at which a scan stops.
class TMatcher {
 public:
  TMatcher(const String& Picture, String& Text) : picture_(Picture), text_(Text) {}

  Index I = 1, J = 1;

  Index PictureEnd() const { return picture_.size() + 1; }
  // The picture's character at P; NUL past its end.
  char At(Index P) const { return P >= 1 && P <= picture_.size() ? picture_[P - 1] : '\0'; }

  TPictureMatch Alternatives(Index Term) {
    bool incomplete = false, trailingBlankUsed = false;
    Index incI = 0, incJ = 0, startI = I;
    const Index startJ = J;
    for (;;) {
      TPictureMatch r = Sequence(Term, trailingBlankUsed);
      // An earlier alternative got further into the text.
      if (IsComplete(r) && incomplete && J < incJ) {
        r = pmIncomplete;
        J = incJ;
      }
      if (r != pmError && r != pmIncomplete) return r == pmComplete && incomplete ? pmAmbiguous : r;
      TPictureMatch result = r;
      if (!incomplete && r == pmIncomplete) {
        incomplete = true;
        incI = I;
        incJ = J;
      }
      I = startI;
      J = startJ;
      if (!NextAlternative(Term)) {
        if (incomplete) {
          result = pmIncomplete;
          I = incI;
          J = incJ;
        }
        return result;
      }
      startI = I;
    }
  }

 private:
  TPictureMatch Sequence(Index Term, bool& TrailingBlankUsed) {
    TPictureMatch r = pmEmpty;
    while (I < Term && At(I) != ',') {
      if (J > text_.size()) return RestIsOptional(r, I, Term);
      const char ch = text_[J - 1];
      switch (At(I)) {
        case '#':
          if (!IsDecimalDigit(ch)) return pmError;
          TakeChar(ch);
          break;
        case '?':
          if (!IsLetter(ch)) return pmError;
          TakeChar(ch);
          break;
        case '&':
          if (!IsLetter(ch)) return pmError;
          TakeChar(CodePageUpper(ch));
          break;
        case '~':
          if (!IsLetter(ch)) return pmError;
          TakeChar(CodePageLower(ch));
          break;
        case '!': TakeChar(CodePageUpper(ch)); break;
        case '@': TakeChar(ch); break;
        case '*':
          r = Repetition(Term);
          if (!IsComplete(r)) return r;
          break;
        case '{':
          r = Group(Term);
          if (!IsComplete(r)) return r;
          break;
        case '[':
          r = Group(Term);
          if (IsIncomplete(r)) return r;
          if (r == pmError) r = pmAmbiguous;  // an optional group that does not match is passed over
          break;
        default: {
          if (At(I) == ';') ++I;
          const char literal = At(I);
          const bool lastOfText = J == text_.size();
          if (AsciiUpper(literal) != AsciiUpper(ch)) {
            // A blank typed last stands for the literal the picture expects there.
            if (ch != ' ' || !lastOfText || TrailingBlankUsed) return pmError;
          } else if (ch == ' ' && lastOfText) {
            TrailingBlankUsed = true;
          }
          TakeChar(literal);
        }
      }
      r = r == pmAmbiguous ? pmIncompleteNoFill : pmIncomplete;
    }
    return r == pmIncompleteNoFill ? pmAmbiguous : pmComplete;
  }

  void TakeChar(char Ch) {
    text_[J - 1] = Ch;
    ++J;
    ++I;
  }

  TPictureMatch Repetition(Index Term) {
    size_t count = 0;
    ++I;
    for (; IsDecimalDigit(At(I)); ++I) {
      // Full-width and saturating: *300# asks for 300; no count wraps to a small one.
      const size_t digit = static_cast<size_t>(At(I) - '0');
      count = count > (SIZE_MAX - digit) / 10 ? SIZE_MAX : count * 10 + digit;
    }
    if (I > Term) return pmSyntax;
    const Index element = I, end = ElementEnd(Term);
    TPictureMatch r = pmEmpty;
    if (count > 0) {
      for (size_t pass = 0; pass < count; ++pass) {
        I = element;
        const Index before = J;
        r = Alternatives(end);
        if (!IsComplete(r)) {
          if (r == pmEmpty) r = At(I) == '[' ? pmComplete : pmIncomplete;
          return r;
        }
        // A pass that took nothing leaves the same state for every pass after it.
        if (J == before) break;
      }
    } else {
      Index before = 0;
      do {
        I = element;
        before = J;
        r = Alternatives(end);
      } while (J != before && IsComplete(r));
      if (r == pmEmpty || r == pmError) r = pmAmbiguous;
    }
    I = end;
    return r;
  }

  TPictureMatch Group(Index Term) {
    const Index end = ElementEnd(Term);
    ++I;
    const TPictureMatch r = Alternatives(end - 1);
    if (!IsIncomplete(r)) I = end;
    return r;
  }

  Index ElementEnd(Index Term) const {
    Index p = I;
    SkipElement(p, Term);
    return p;
  }

  // Steps P over one element: a character, ';' with the one it escapes, '*' with its count and
  // element, or a group with everything nested in it. Where an element ends in the whole picture
  // is found once: nested repetitions ask for it again at every level.
  void SkipElement(Index& P, Index Term) const {
    if (P >= Term) return;
    if (P < ends_.size()) {
      if (!ends_[P]) {
        Index end = P;
        ScanElement(end, PictureEnd());
        ends_[P] = end;
      }
      if (ends_[P] <= Term) {
        P = ends_[P];
        return;
      }
    }
    // An element cut short by the limit of the scan: found once per position and limit.
    const std::pair<Index, Index> key{P, Term};
    if (const auto known = cutShort_.find(key); known != cutShort_.end()) {
      P = known->second;
      return;
    }
    ScanElement(P, Term);
    cutShort_.emplace(key, P);
  }

  void ScanElement(Index& P, Index Term) const {
    long brackets = 0, braces = 0;
    do {
      if (P >= Term) return;
      ScanStep(P, Term, brackets, braces);
    } while (brackets > 0 || braces > 0);
  }

  // One step of a scan over elements, counting the brackets and braces it passes.
  void ScanStep(Index& P, Index Term, long& Brackets, long& Braces) const {
    switch (At(P)) {
      case '[': ++Brackets; break;
      case ']': --Brackets; break;
      case '{': ++Braces; break;
      case '}': --Braces; break;
      case ';': ++P; break;
      case '*':
        for (++P; IsDecimalDigit(At(P)); ++P) {}
        SkipElement(P, Term);
        return;  // past the repeated element already
      default: break;
    }
    ++P;
  }

  bool NextAlternative(Index Term) {
    do {
      SkipElement(I, Term);
    } while (I < Term && At(I) != ',');
    if (I <= picture_.size() && At(I) == ',') ++I;
    return I < Term;
  }

  // The text ran out at Start: the answer R stands unless every element left is optional.
  TPictureMatch RestIsOptional(TPictureMatch R, Index Start, Index Term) const {
    if (!IsIncomplete(R)) return R;
    Index p = Start;
    do {
      const char c = At(p);
      if (c == '*' && !IsDecimalDigit(At(p + 1))) {
        ++p;
        SkipElement(p, Term);
      } else if (c == '*') {
        // Of the counted repetitions, only one digit and an optional group may be empty.
        if (p + 2 < Term && At(p + 2) == '[') {
          p += 2;
          SkipElement(p, Term);
        } else {
          break;
        }
      } else if (c == ',') {
        SkipRestOfGroup(p, Term);
      } else if (c == '[') {
        SkipElement(p, Term);
      } else if (c == '{') {
        Index end = p;
        SkipElement(end, Term);
        if (!GroupAllowsEmpty(p, end - 1)) break;
        p = end;
      } else {
        return R;
      }
    } while (p < Term);
    return p >= Term ? pmAmbiguous : R;
  }

  // Past the '}' that closes the group P stands in.
  void SkipRestOfGroup(Index& P, Index Term) const {
    long brackets = 0, braces = 1;
    do {
      if (P >= Term) return;
      ScanStep(P, Term, brackets, braces);
    } while (brackets != 0 || braces != 0);
  }

  // A brace group is optional when every element of one of its alternatives is.
  bool GroupAllowsEmpty(Index Open, Index Close) const {
    Index start = Open + 1;
    for (;;) {
      Index p = start;
      do {
        SkipElement(p, Close);
      } while (p < Close && At(p) != ',');
      if (RestIsOptional(pmIncomplete, start, p) == pmAmbiguous) return true;
      if (p >= Close) return false;
      start = p + 1;
    }
  }

  const String& picture_;
  String& text_;
  // Where the element at each picture position ends in the whole picture; 0 until known.
  mutable std::vector<Index> ends_ = std::vector<Index>(picture_.size() + 1, 0);
  mutable std::map<std::pair<Index, Index>, Index> cutShort_;
};

}  // namespace

TPictureMatch TwwPictureValidator::MatchPicture(String& Text, bool AutoFill) {
  if (!PictureIsWellFormed(picture_)) return pmSyntax;
  if (Text.empty()) return pmEmpty;
  TMatcher matcher(picture_, Text);
  TPictureMatch r = matcher.Alternatives(matcher.PictureEnd());
  // Text left over that the picture did not take.
  if (r != pmError && r != pmSyntax && matcher.J <= Text.size()) r = pmError;
  if (r == pmIncomplete && AutoFill) {
    bool appended = false;
    for (Index i = matcher.I; i <= picture_.size() && !IsSpecial(matcher.At(i)); ++i) {
      if (matcher.At(i) == ';') ++i;
      Text += matcher.At(i);
      appended = true;
    }
    if (appended) {
      matcher.I = 1;
      matcher.J = 1;
      r = matcher.Alternatives(matcher.PictureEnd());
    }
  }
  if (r == pmAmbiguous) return pmComplete;
  if (r == pmIncompleteNoFill) return pmIncomplete;
  return r;
}

bool TwwPictureValidator::AcceptsInput(String& Text, bool NoFill) {
  return MatchPicture(Text, autoFill_ && !NoFill) != pmError;
}

bool TwwPictureValidator::AcceptsValue(const String& Text) {
  String copy = Text;
  const TPictureMatch r = MatchPicture(copy, false);
  return r == pmComplete || r == pmEmpty;
}
