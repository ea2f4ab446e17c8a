/*
 * Finds a text inside one item's bytes and walks the document's items to find it across them.
 * FoldCp1250 and IsWordSeparator look bytes up in two 256-entry tables built at compile time.
 * TTextMatcher precomputes the compared form of the find text and the bytes a match may start and
 * end with, then scans a string forward or backward and answers with a 1-based position, or 0 for
 * none. TDocumentSearch reads the active item's text and selection, searches from the caret with
 * SearchInCurrent and steps to the next item with GetNextNode; Run alternates the two until a
 * match or the end.
 */
#include "DocumentSearch.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "AppDocument.h"

namespace {

// Code page 1250's capital letters and their small forms. Everything else folds to itself.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> t{};
  // Identity first, so every byte not overwritten below folds to itself.
  for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
  // Plain capitals move up by 32: 'A' (65) becomes 'a' (97).
  for (int b = 'A'; b <= 'Z'; ++b) t[b] = static_cast<unsigned char>(b + 32);
  // Š Ś Ť Ž Ź, Ł Ą Ş Ż Ľ
  constexpr unsigned char pairs[][2] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E},
                                        {0x8F, 0x9F}, {0xA3, 0xB3}, {0xA5, 0xB9}, {0xAA, 0xBA},
                                        {0xAF, 0xBF}, {0xBC, 0xBE}};
  // Only the first byte of each pair is overwritten, so the small form keeps mapping to itself.
  for (const auto& pair : pairs) t[pair[0]] = pair[1];
  // Ŕ Á Â Ă Ä Ĺ Ć Ç Č É Ę Ë Ě Í Î Ď Đ Ń Ň Ó Ô Ő Ö, Ř Ů Ú Ű Ü Ý Ţ; the multiplication sign is no
  // letter.
  for (int b = 0xC0; b <= 0xDE; ++b)
    if (b != 0xD7) t[b] = static_cast<unsigned char>(b + 0x20);
  return t;
}

constexpr std::array<bool, 256> MakeSeparatorTable() {
  std::array<bool, 256> t{};
  // Every byte from 0 to 47 ends a word except the two named here, which count as word characters.
  for (int b = 0; b <= 47; ++b) t[b] = b != 35 && b != 36;  // the number and dollar signs
  for (int b = 58; b <= 63; ++b) t[b] = true;
  for (int b : {91,  92,  93,  94,  96,  123, 124, 125, 130, 132,
                133, 137, 139, 155, 166, 171, 177, 187, 215, 247})
    t[b] = true;
  for (int b = 145; b <= 151; ++b) t[b] = true;
  return t;
}

// Built once at compile time; the two lookup functions only index them, and any unsigned char is a
// valid index.
constexpr std::array<unsigned char, 256> FoldTable = MakeFoldTable();
constexpr std::array<bool, 256> SeparatorTable = MakeSeparatorTable();

// Going through unsigned char keeps bytes above 127 from turning into negative table indices.
unsigned char Byte(char c) {
  return static_cast<unsigned char>(c);
}

}  // namespace

unsigned char FoldCp1250(unsigned char byte) {
  return FoldTable[byte];
}

bool IsWordSeparator(unsigned char byte) {
  return SeparatorTable[byte];
}

// ---------------------------------------------------------------------------------------------

TTextMatcher::TTextMatcher(std::string find, bool caseSensitive, bool wholeWordsOnly)
    : FFind(std::move(find)), FCaseSensitive(caseSensitive), FWholeWordsOnly(wholeWordsOnly) {
  // One key per find byte, folded unless case matters, so MatchesAt compares keys with keys.
  FKeys.resize(FFind.size());
  for (std::size_t i = 0; i < FFind.size(); ++i) FKeys[i] = static_cast<char>(Key(Byte(FFind[i])));
  // With an empty find text FFirst and FLast stay zero, but both search methods return 0 for an
  // empty find before reading them.
  if (FFind.empty()) return;
  FFirst = Variants(Byte(FFind.front()));
  FLast = Variants(Byte(FFind.back()));
}

// The bytes that compare equal to this one: itself, and its other case unless case matters.
std::array<unsigned char, 2> TTextMatcher::Variants(unsigned char byte) const {
  // Both slots start as the byte itself, so a case-sensitive search or a byte with no other case
  // just tests the same byte twice.
  std::array<unsigned char, 2> variants{byte, byte};
  // Scans all 256 bytes for another one with the same folded form; for 'A' that is 'a'. If several
  // qualified, the last one scanned would be kept.
  if (!FCaseSensitive)
    for (int b = 0; b < 256; ++b)
      if (b != byte && FoldCp1250(static_cast<unsigned char>(b)) == FoldCp1250(byte))
        variants[1] = static_cast<unsigned char>(b);
  return variants;
}

bool TTextMatcher::TextsMatch(std::string_view a, std::string_view b) const {
  // Texts of different lengths never match, whatever folding would do.
  if (a.size() != b.size()) return false;
  if (FCaseSensitive) return a == b;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCp1250(Byte(a[i])) != FoldCp1250(Byte(b[i]))) return false;
  return true;
}

bool TTextMatcher::IsWholeWord(std::string_view s, std::size_t p) const {
  // p is 1-based, so the occurrence starts at p - 1; a p of 0 or an occurrence running past the
  // end is never a whole word. Example: s "a cat", find "cat", p 3: begin 2, end 5 equals the
  // size, and s[1] is a space, byte 32, a separator.
  if (p == 0 || p - 1 + FFind.size() > s.size()) return false;
  const std::size_t begin = p - 1;
  const std::size_t end = begin + FFind.size();
  return (begin == 0 || IsWordSeparator(Byte(s[begin - 1]))) &&
         (end == s.size() || IsWordSeparator(Byte(s[end])));
}

bool TTextMatcher::MatchesAt(std::string_view s, std::size_t index) const {
  // Reads s[index + i] unchecked: callers must keep index + FKeys.size() within s, as both search
  // loops do.
  for (std::size_t i = FKeys.size(); i-- > 0;)
    if (Key(Byte(s[index + i])) != Byte(FKeys[i])) return false;
  return true;
}

bool TTextMatcher::Accepted(std::string_view s, std::size_t index) const {
  // Converts the 0-based index into the 1-based position IsWholeWord expects.
  return MatchesAt(s, index) && (!FWholeWordsOnly || IsWholeWord(s, index + 1));
}

// Candidates are the positions whose first and last bytes fit; sixteen positions are tested at
// once where the processor allows. They are taken in order, so the first accepted occurrence is
// the one trying every position finds.
std::size_t TTextMatcher::FindForward(std::string_view s) const {
  const std::size_t m = FKeys.size();
  // An empty find text or a text shorter than it yields 0.
  if (m == 0 || s.size() < m) return 0;
  const char* text = s.data();
  const std::size_t n = s.size();
  std::size_t index = 0;
#if defined(__SSE2__)
  const __m128i firstA = _mm_set1_epi8(static_cast<char>(FFirst[0]));
  const __m128i firstB = _mm_set1_epi8(static_cast<char>(FFirst[1]));
  const __m128i lastA = _mm_set1_epi8(static_cast<char>(FLast[0]));
  const __m128i lastB = _mm_set1_epi8(static_cast<char>(FLast[1]));
  // Each round loads 16 candidate first bytes at index and their 16 last bytes at index + m - 1;
  // the bound keeps the second load inside s. Example: m 3, n 40: rounds at 0 and 16, then 32 + 2
  // + 16 = 50 > 40 stops and the scalar loop starts at 32.
  for (; index + m - 1 + 16 <= n; index += 16) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + index));
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + index + m - 1));
    const __m128i fits =
        _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(first, firstA), _mm_cmpeq_epi8(first, firstB)),
                      _mm_or_si128(_mm_cmpeq_epi8(last, lastA), _mm_cmpeq_epi8(last, lastB)));
    // Each set bit marks a position whose first and last bytes fit; mask &= mask - 1 clears the
    // lowest bit, so positions are tried in ascending order.
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(fits)); mask != 0;
         mask &= mask - 1) {
      const std::size_t at = index + static_cast<std::size_t>(__builtin_ctz(mask));
      if (Accepted(s, at)) return at + 1;
    }
  }
#endif
  // Covers the positions the blocks did not reach, or all of them without SSE2; only the first
  // byte is prefiltered here, and Accepted checks the rest.
  for (; index + m <= n; ++index)
    if (Fits(FFirst, text[index]) && Accepted(s, index)) return index + 1;
  return 0;
}

std::size_t TTextMatcher::FindBackward(std::string_view s) const {
  const std::size_t m = FKeys.size();
  if (m == 0 || s.size() < m) return 0;
  // Starts at s.size() - m, the last index where a whole occurrence fits, and counts down to 0.
  // Example: size 10, m 3 tries 7, 6, …, 0.
  for (std::size_t index = s.size() - m + 1; index-- > 0;)
    if (Fits(FFirst, s[index]) && Accepted(s, index)) return index + 1;
  return 0;
}

// ---------------------------------------------------------------------------------------------

TDocumentSearch::TDocumentSearch(TAppDocument& document, std::string find,
                                 const TSearchOptions& options)
    : FDocument(document),
      FOptions(options),
      FMatcher(std::move(find), options.CaseSensitive, options.WholeWordsOnly) {}

void TDocumentSearch::CheckDirection() const {
  // Both SearchInCurrent and GetNextNode call this first, so a None direction raises before
  // anything changes.
  if (FOptions.Direction == TSearchDirection::None) throw Exception(NoDirectionMessage);
}

std::string TDocumentSearch::SelText() const {
  const std::string& text = FDocument.ActiveText();
  const std::int32_t start = FDocument.ActiveSelStart();
  const std::int32_t length = FDocument.ActiveSelLength();
  // Empty for a negative start, a non-positive length or a start at or past the end; substr clips
  // a length that runs past the end.
  if (start < 0 || length <= 0 || static_cast<std::size_t>(start) >= text.size()) return {};
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

bool TDocumentSearch::SearchInCurrent() {
  CheckDirection();
  // With no active item there is nothing to search.
  if (!FDocument.ActiveGroupObject()) return false;
  // Lambdas, because the selection is read again after SetActiveSelection changes it.
  auto selStart = [&] { return FDocument.ActiveSelStart(); };
  auto selLength = [&] { return FDocument.ActiveSelLength(); };
  const std::string& text = FDocument.ActiveText();
  const auto findLength = static_cast<std::int32_t>(FMatcher.Find().size());
  // True when the selection holds the find text, as it does after a previous match; an empty
  // selection with a non-empty find text gives false.
  const bool atMatch = FMatcher.TextsMatch(SelText(), FMatcher.Find());

  if (FOptions.Direction == TSearchDirection::Down) {
    // A match found before is stepped over, so the search goes on behind it.
    if (atMatch) FDocument.SetActiveSelection(selStart() + selLength(), 0);
    // Clamped to [0, text size], so a caret outside the text still gives a valid substring start.
    const auto from = static_cast<std::size_t>(
        std::clamp<std::int32_t>(selStart(), 0, static_cast<std::int32_t>(text.size())));
    const std::size_t p = FMatcher.FindForward(std::string_view(text).substr(from));
    if (p == 0) return false;
    // p is 1-based within the substring, so the match lies at from + p - 1. Example: from 20, p 5
    // selects from 24 for the find text's length.
    FDocument.SetActiveSelection(static_cast<std::int32_t>(from + p - 1), findLength);
    return true;
  }
  // Upward the caret collapses to the match's start, so the match itself lies outside the text
  // searched next and is not found again.
  if (atMatch) FDocument.SetActiveSelection(selStart(), 0);
  const auto before = static_cast<std::size_t>(
      std::clamp<std::int32_t>(selStart(), 0, static_cast<std::int32_t>(text.size())));
  // FindBackward returns only occurrences wholly inside text[0, before), so a match may end at the
  // caret but never cross it.
  const std::size_t p = FMatcher.FindBackward(std::string_view(text).substr(0, before));
  if (p == 0) return false;
  // The substring starts at 0, so p - 1 is already the index in the whole text.
  FDocument.SetActiveSelection(static_cast<std::int32_t>(p - 1), findLength);
  return true;
}

bool TDocumentSearch::GetNextNode() {
  CheckDirection();
  TZBDGroup* group = FDocument.ActiveGroupObject();
  if (!group) return false;
  const std::int32_t g = FDocument.ActiveGroup();
  const std::int32_t p = FDocument.ActivePage();
  // After each move ScrollTree runs if set, and the caret goes to the item's start (down) or end
  // (up), so the next SearchInCurrent covers the whole item.
  auto arrive = [&](bool atEnd) {
    if (ScrollTree) ScrollTree();
    FDocument.SetActiveSelection(
        atEnd ? static_cast<std::int32_t>(FDocument.ActiveText().size()) : 0, 0);
    return true;
  };
  if (FOptions.Direction == TSearchDirection::Down) {
    // Downward: the next page of the same group while there is one, then the next group.
    if (p < group->Pages().Count() - 1) {
      FDocument.SetActivePage(p + 1);
      return arrive(false);
    }
    if (g < FDocument.Groups().Count() - 1) {
      FDocument.SetActiveGroup(g + 1);
      return arrive(false);
    }
    return false;
  }
  // Upward from page p goes to page p - 1, so page 0 leads to -1; from -1 it goes on to the
  // previous group.
  if (p >= 0) {
    FDocument.SetActivePage(p - 1);
    return arrive(true);
  }
  if (g >= 1) {
    FDocument.SetActiveGroup(g - 1);
    // The previous group's last page; a group without pages gives -1.
    FDocument.SetActivePage(FDocument.ActiveGroupObject()->Pages().Count() - 1);
    return arrive(true);
  }
  return false;
}

bool TDocumentSearch::Run() {
  // -1 means no active group, so there is nothing to search.
  if (FDocument.ActiveGroup() == -1) return false;
  // Every failed item advances one step in the chosen direction, until GetNextNode reports the
  // document's end.
  for (;;) {
    if (SearchInCurrent()) return true;
    if (!GetNextNode()) return false;
  }
}
