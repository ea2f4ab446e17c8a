// Finding text across the document: the walk through the items in document order and the
// matching of the find text inside one item's text. Works on the model's bytes (code page 1250);
// the window only supplies the options and shows the result.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "SysErrors.h"

class TAppDocument;

// A byte's case-folded form: the byte of its lower-case letter, or the byte itself.
unsigned char FoldCp1250(unsigned char byte);
// The bytes that end a word for the whole-word test.
bool IsWordSeparator(unsigned char byte);

enum class TSearchDirection { None, Up, Down };

struct TSearchOptions {
  TSearchDirection Direction = TSearchDirection::Down;
  bool CaseSensitive = false;
  bool WholeWordsOnly = false;
};

// One find text compiled for one set of options. Positions are 1-based; 0 means none.
class TTextMatcher {
 public:
  TTextMatcher(std::string find, bool caseSensitive, bool wholeWordsOnly);

  const std::string& Find() const { return FFind; }
  bool TextsMatch(std::string_view a, std::string_view b) const;
  // The occurrence of the find text at position P of S stands between separators or the ends.
  bool IsWholeWord(std::string_view s, std::size_t p) const;
  std::size_t FindForward(std::string_view s) const;
  // The last occurrence lying wholly within S.
  std::size_t FindBackward(std::string_view s) const;

 private:
  bool Accepted(std::string_view s, std::size_t index) const;  // 0-based index
  bool MatchesAt(std::string_view s, std::size_t index) const;
  unsigned char Key(unsigned char byte) const { return FCaseSensitive ? byte : FoldCp1250(byte); }
  std::array<unsigned char, 2> Variants(unsigned char byte) const;
  static bool Fits(const std::array<unsigned char, 2>& variants, char c) {
    return static_cast<unsigned char>(c) == variants[0] ||
           static_cast<unsigned char>(c) == variants[1];
  }

  std::string FFind;
  std::string FKeys;  // the find text as compared: folded unless case matters
  bool FCaseSensitive;
  bool FWholeWordsOnly;
  // The bytes the first and the last byte of a match may be.
  std::array<unsigned char, 2> FFirst{}, FLast{};
};

// The steps of a search through one document. Every change of the active item and of the items'
// selections goes through the model's setters, so listeners see each of them.
class TDocumentSearch {
 public:
  TDocumentSearch(TAppDocument& document, std::string find, const TSearchOptions& options);

  static constexpr const char* NoDirectionMessage =
      "GetNextNode: Neither SearchDownItem or SearchUpItem is Checked.";

  const TTextMatcher& Matcher() const { return FMatcher; }
  // The selected text of the active item.
  std::string SelText() const;
  // Searches the active item from its caret in the chosen direction and selects the match.
  bool SearchInCurrent();
  // Makes the next item in the chosen direction active with the caret at its start (down) or
  // end (up); false at the end of the document.
  bool GetNextNode();
  // Searches the active item and then the items after it until a match; false when none.
  bool Run();

  // Called after each change of the active item, to bring its tree row to the top.
  std::function<void()> ScrollTree;

 private:
  void CheckDirection() const;

  TAppDocument& FDocument;
  TSearchOptions FOptions;
  TTextMatcher FMatcher;
};
