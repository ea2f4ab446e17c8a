#include "InterchangeText.h"

#include <algorithm>
#include <cstring>

#include "core/Cp1250.h"

std::string ModelToUtf8Lf(std::string_view text) {
  std::string out;
  AssignModelAsUtf8Lf(out, text);
  return out;
}

void AssignModelAsUtf8Lf(std::string& out, std::string_view text) {
  AssignCp1250AsUtf8(out, text);
  // Each CR LF becomes LF, in place: the runs between the CRs move in one piece each.
  std::size_t from = out.find("\r\n");
  if (from == std::string::npos) return;
  char* const data = out.data();
  const std::size_t n = out.size();
  std::size_t to = from;
  while (from < n) {
    // At a CR: dropped before an LF, kept otherwise; the run after it goes up to the next CR.
    if (from + 1 == n || data[from + 1] != '\n') data[to++] = '\r';
    ++from;
    const void* cr = std::memchr(data + from, '\r', n - from);
    const std::size_t end = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : n;
    std::memmove(data + to, data + from, end - from);
    to += end - from;
    from = end;
  }
  out.resize(to);
}

std::string Utf8ToModel(std::string_view utf8, std::int64_t& lost, TLineBreaks breaks) {
  std::string bytes = Utf8ToCp1250(utf8);
  // The codec puts "?" for what it cannot hold; the "?" that were there before are the rest.
  lost += std::count(bytes.begin(), bytes.end(), '?') - std::count(utf8.begin(), utf8.end(), '?');
  const std::size_t lf = std::count(bytes.begin(), bytes.end(), '\n');
  if (lf == 0) return bytes;
  std::string out;
  out.reserve(bytes.size() + lf);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (breaks == TLineBreaks::LfOnly || i == 0 || bytes[i - 1] != '\r'))
      out += '\r';
    out += bytes[i];
  }
  return out;
}

namespace {
constexpr std::string_view Bom = "\xEF\xBB\xBF";
}

std::string TextFileToUtf8(std::string_view bytes) {
  TTextFileForm form;
  form.See(bytes);
  std::string scratch;
  const std::string_view utf8 = form.Utf8(bytes, true, scratch);
  if (utf8.data() == scratch.data()) return scratch;
  return std::string(utf8);
}

void TTextFileForm::See(std::string_view piece) {
  if (!FSeenFirst) {
    FSeenFirst = true;
    FBom = piece.starts_with(Bom);
  }
  if (FBom || !FValid) return;
  if (std::any_of(piece.begin(), piece.end(),
                  [](char c) { return static_cast<unsigned char>(c) > 127; })) {
    FHigh = true;
    FValid = IsValidUtf8(piece);
  }
}

std::string_view TTextFileForm::Utf8(std::string_view piece, bool first,
                                     std::string& scratch) const {
  if (FBom) return first ? piece.substr(Bom.size()) : piece;
  if (!FHigh || FValid) return piece;
  AssignCp1250AsUtf8(scratch, piece);
  return scratch;
}

std::string_view Utf8Prefix(std::string_view s, std::size_t limit) {
  if (s.size() <= limit) return s;
  std::size_t end = limit;
  // Back off continuation bytes so a character is kept whole or not at all.
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return s.substr(0, end);
}
