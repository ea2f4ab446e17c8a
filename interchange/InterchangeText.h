// Document text at the edge of the outside formats: the document keeps code page 1250 with CR LF
// line breaks, every file we write or read outside it is UTF-8 with LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/SysErrors.h"

// A failure of an export or an import, with the message the user sees (UTF-8).
class EInterchangeError : public Exception {
 public:
  using Exception::Exception;
};

// Document bytes as UTF-8, each CR LF as one LF (a lone CR or LF stays as it is).
std::string ModelToUtf8Lf(std::string_view text);
// The same into a string the caller keeps, so a loop over many texts reuses one allocation.
void AssignModelAsUtf8Lf(std::string& out, std::string_view text);

// What a line break is in UTF-8 coming in. Files from anywhere break lines with CR LF or LF. Our
// own Markdown export writes each of the document's CR LF as LF and keeps a lone CR as it is, so
// there every LF is a break and every CR a character: a CR before a break comes back.
enum class TLineBreaks { CrLfOrLf, LfOnly };

// UTF-8 as document bytes: each line break becomes CR LF, a character code page 1250 lacks (and
// each malformed sequence) becomes "?", and lost counts those.
std::string Utf8ToModel(std::string_view utf8, std::int64_t& lost,
                        TLineBreaks breaks = TLineBreaks::CrLfOrLf);

// The bytes of a text file of unknown encoding as UTF-8, by the rule of ".txt" documents: a
// byte-order mark or well-formed UTF-8 with a byte above 127 is UTF-8, anything else is code
// page 1250 (which holds every byte, so nothing is lost here).
std::string TextFileToUtf8(std::string_view bytes);

// The same rule for a file taken in pieces cut at line breaks (no UTF-8 sequence spans one), so a
// long file need not be whole in memory: every piece goes through See, then through Utf8.
class TTextFileForm {
 public:
  void See(std::string_view piece);
  // A piece as UTF-8: the first without its byte-order mark, any converted when the file is in
  // code page 1250 (into scratch, which the result then views).
  std::string_view Utf8(std::string_view piece, bool first, std::string& scratch) const;

 private:
  bool FSeenFirst = false;
  bool FBom = false;
  bool FHigh = false;
  bool FValid = true;
};

// The longest prefix of s of at most limit bytes that does not cut a UTF-8 sequence.
std::string_view Utf8Prefix(std::string_view s, std::size_t limit);
