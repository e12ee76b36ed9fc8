// The tokenizer: cuts a program's source into words, numbers, strings, comments, special
// symbols and unreadable characters, each with its line (from 1) and column (bytes since the
// last CR, from 0). It never raises: a number or string that cannot be read becomes an error
// token, listed both among the tokens and among the lexical errors.
//
// A scan reads the source text in place (no stream, no copy but each token's own text), the kind
// of each distinct word is looked up once per source (reserved words, then the type and class
// registries), and tokens are made in blocks, not one by one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/runtime/FlatHashMap.h"
#include "platform/runtime/Streams.h"
#include "report/script/TokenKinds.h"

// The source as a scan reads it: the text and the offset of the next character.
class TraScanner {
 public:
  struct TWordKind {
    TraTokenType TokenType = ttIdentifier;
    TraDataType DataType = daUnknown;
  };

  explicit TraScanner(std::string_view aText) : text_(aText) {}

  bool Read(char& c) {
    if (at_ >= text_.size()) return false;
    c = text_[at_++];
    return true;
  }
  void Back(std::size_t aCount = 1) { at_ -= aCount; }
  std::size_t Position() const { return at_; }
  void MoveTo(std::size_t aPosition) { at_ = aPosition; }
  std::string_view Text() const { return text_; }
  // The kind of a word: a reserved word, a type name or an identifier. Within one source a word
  // keeps its kind, so the registries are asked once per distinct word.
  TWordKind KindOf(const String& aWord);

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  TFlatHashMap<String, TWordKind> kinds_;
};

class TraToken : public TObject {
  KOVAR_CLASS(TraToken, TObject)

  TraToken() = default;

  // Reads the token's own characters from the source, which stands on its first one.
  virtual void Scan(TraScanner& source) = 0;
  // The text as it is, without terminator.
  virtual void WriteText(TStream& stream) const;
  // A diagnostic line: a prefix naming the kind, then the text.
  virtual void WriteDescription(TStream& stream) const = 0;

  const String& GetText() const { return text_; }
  void SetText(const String& text) { text_ = text; }
  TraTokenType TokenType() const { return tokenType_; }
  void SetTokenType(TraTokenType kind) { tokenType_ = kind; }
  TraDataType DataType() const { return dataType_; }
  Integer IntValue() const { return intValue_; }
  Extended FloatValue() const { return floatValue_; }
  Integer LineNo() const { return lineNo_; }
  Integer CharPos() const { return charPos_; }
  void SetPosition(Integer lineNo, Integer charPos) {
    lineNo_ = lineNo;
    charPos_ = charPos;
  }
  // The span of the source the token consumed: the byte offset of its first character and
  // its length in bytes.
  Integer SourceOffset() const { return sourceOffset_; }
  Integer SourceLength() const { return sourceLength_; }
  void SetSpan(Integer offset, Integer length) {
    sourceOffset_ = offset;
    sourceLength_ = length;
  }
  bool IsUnary() const { return isUnary_; }
  // The expression compiler marks signs that stand before an operand.
  void SetUnary(bool unary);

 protected:
  static void WriteString(TStream& stream, const String& text);

  TraTokenType tokenType_ = ttUnknown;
  TraDataType dataType_ = daUnknown;
  Integer intValue_ = 0;
  Extended floatValue_ = 0;
  String text_;

 private:
  Integer lineNo_ = 0;
  Integer charPos_ = 0;
  Integer sourceOffset_ = 0;
  Integer sourceLength_ = 0;
  bool isUnary_ = false;
};

class TraWordToken : public TraToken {
  KOVAR_CLASS(TraWordToken, TraToken)

  TraWordToken() = default;
  void Scan(TraScanner& source) override;
  void WriteDescription(TStream& stream) const override;
  // The word again when it names an enumeration type or Boolean.
  const String& TypeName() const { return typeName_; }

 private:
  String typeName_;
};

class TraNumberToken : public TraToken {
  KOVAR_CLASS(TraNumberToken, TraToken)

  TraNumberToken() = default;
  void Scan(TraScanner& source) override;
  void WriteDescription(TStream& stream) const override;
};

class TraStringToken : public TraToken {
  KOVAR_CLASS(TraStringToken, TraToken)

  TraStringToken() = default;
  void Scan(TraScanner& source) override;
  void WriteDescription(TStream& stream) const override;
  // Off: the text keeps the source form, enclosing and doubled apostrophes included.
  bool StripQuotes() const { return stripQuotes_; }
  void SetStripQuotes(bool value) { stripQuotes_ = value; }

 private:
  bool stripQuotes_ = true;
};

class TraCommentToken : public TraToken {
  KOVAR_CLASS(TraCommentToken, TraToken)

  TraCommentToken() = default;
  void Scan(TraScanner& source) override;
  void WriteDescription(TStream& stream) const override;
  // The line on which the comment ends.
  Integer EndLine() const { return endLine_; }

 private:
  Integer endLine_ = 0;
};

class TraSpecialToken : public TraToken {
  KOVAR_CLASS(TraSpecialToken, TraToken)

  TraSpecialToken() = default;
  void Scan(TraScanner& source) override;
  void WriteDescription(TStream& stream) const override;
};

// An unreadable character (kind ttUnknown), or the span of a number or string that could not
// be read (kind ttError).
class TraErrorToken : public TraToken {
  KOVAR_CLASS(TraErrorToken, TraToken)

  TraErrorToken() = default;
  void Scan(TraScanner& source) override;
  void WriteDescription(TStream& stream) const override;
};

class TraParser : public TObject {
  KOVAR_CLASS(TraParser, TObject)

  TraParser() = default;

  // Replaces the tokens and lexical errors of the previous run.
  void Tokenize(const String& text);
  void ClearTokens();

  int GetTokenCount() const { return static_cast<int>(tokens_.size()); }
  TraToken* GetToken(int index) const { return tokens_.at(static_cast<std::size_t>(index)); }
  int GetErrorCount() const { return static_cast<int>(errors_.size()); }
  // Error tokens belong to the token list; this list only points at them.
  TraToken* GetErrorToken(int index) const { return errors_.at(static_cast<std::size_t>(index)); }

  // Both on after construction: the compiler wants neither comments nor quotes; the code
  // editor turns both off so every token covers its exact span of the source.
  bool DropComments() const { return dropComments_; }
  void SetDropComments(bool value) { dropComments_ = value; }
  bool StripQuotes() const { return stripQuotes_; }
  void SetStripQuotes(bool value) { stripQuotes_ = value; }

  // The scan position.
  Integer LineNo() const { return lineNo_; }
  Integer CharPos() const { return charPos_; }

 private:
  // Tokens of one kind, made a block at a time and kept until the next run. Blocks start small
  // and double, so that a short source (the editor tokenizes at each change) makes few tokens
  // it does not use.
  template <class T>
  class TBlocks {
   public:
    T* Make() {
      if (used_ == size_) {
        size_ = blocks_.empty() ? kFirst : std::min(size_ * 2, kLargest);
        blocks_.push_back(std::make_unique<T[]>(size_));
        used_ = 0;
      }
      return &blocks_.back()[used_++];
    }
    void Clear() {
      blocks_.clear();
      used_ = size_ = 0;
    }

   private:
    static constexpr std::size_t kFirst = 8;
    static constexpr std::size_t kLargest = 512;
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
  };

  TraToken* CreateToken(unsigned char first);

  TBlocks<TraWordToken> words_;
  TBlocks<TraNumberToken> numbers_;
  TBlocks<TraStringToken> strings_;
  TBlocks<TraCommentToken> comments_;
  TBlocks<TraSpecialToken> specials_;
  TBlocks<TraErrorToken> unreadable_;
  std::vector<TraToken*> tokens_;
  std::vector<TraToken*> errors_;
  bool dropComments_ = true;
  bool stripQuotes_ = true;
  Integer lineNo_ = 1;
  Integer charPos_ = 0;
};
