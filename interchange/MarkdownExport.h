// A notebook as a folder of Markdown files: one subfolder per group (its text in README.md), one
// ".md" file per page, and index.md listing everything in order under the exact names.
#pragma once

#include <string>
#include <string_view>

class TAppDocument;

// The first line of every index.md we write: how an import knows the folder is ours.
inline constexpr std::string_view ExportMarker = "<!-- Zabo:";

// Writes the folder. An existing empty folder or an earlier export of ours is replaced once the
// new one is complete; any other existing file or folder is refused. title is UTF-8. Raises
// EInterchangeError.
void ExportMarkdown(const TAppDocument& document, const std::string& folder,
                    const std::string& title);

// A name (document bytes) made into a file name every common file system takes: no reserved
// characters or control codes, no leading or trailing blanks, no trailing dot, at most MaxNameBytes
// bytes of UTF-8. May be empty.
inline constexpr std::size_t MaxNameBytes = 100;
std::string SafeFileName(std::string_view cp1250);

// A name (document bytes) as Markdown link text that reads back as exactly the same characters.
std::string MarkdownLinkText(std::string_view cp1250);
std::string MarkdownTextUtf8(std::string_view utf8);
// A relative path as a link destination: every byte outside letters, digits, "-._~/" and UTF-8
// is percent-encoded.
std::string LinkDestination(std::string_view path);
std::string DecodeLinkDestination(std::string_view destination);
