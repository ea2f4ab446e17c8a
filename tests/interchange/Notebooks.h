// Notebooks described as plain values, built into documents and read back out of them, so a
// test states what it expects as a table.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/AppDocument.h"
#include "core/Cp1250.h"

struct TPageOutline {
  std::string Name;  // document bytes (code page 1250)
  std::string Text;
  bool operator==(const TPageOutline&) const = default;
};

struct TGroupOutline {
  std::string Name;
  std::string Text;
  std::vector<TPageOutline> Pages{};  // {}: a brace list may leave it out without a warning
  std::uint8_t Tag = 0;
  bool operator==(const TGroupOutline& o) const {
    return Name == o.Name && Text == o.Text && Pages == o.Pages;  // the tag is not compared
  }
};

using TNotebookOutline = std::vector<TGroupOutline>;

inline void Fill(TAppDocument& document, const TNotebookOutline& outline) {
  for (const TGroupOutline& g : outline) {
    auto group = std::make_unique<TZBDGroup>();
    group->SetName(g.Name);
    group->SetText(g.Text);
    group->SetTag(g.Tag);
    for (const TPageOutline& p : g.Pages) {
      auto page = std::make_unique<TZBDPage>();
      page->SetName(p.Name);
      page->SetText(p.Text);
      group->Pages().Add(std::move(page));
    }
    document.Groups().Add(std::move(group));
  }
}

inline TNotebookOutline Describe(const TAppDocument& document) {
  TNotebookOutline outline;
  for (std::int32_t g = 0; g < document.Groups().Count(); ++g) {
    const TZBDGroup& group = *document.Groups().Items(g);
    TGroupOutline out{group.Name(), group.Text(), {}, group.Tag()};
    for (std::int32_t p = 0; p < group.Pages().Count(); ++p)
      out.Pages.push_back({group.Pages().Items(p)->Name(), group.Pages().Items(p)->Text()});
    outline.push_back(std::move(out));
  }
  return outline;
}

// Czech written in the sources as UTF-8, as the document keeps it.
inline std::string Cz(std::string_view utf8) { return Utf8ToCp1250(utf8); }

inline std::ostream& operator<<(std::ostream& out, const TPageOutline& p) {
  return out << "page{" << Cp1250ToUtf8(p.Name) << " | " << Cp1250ToUtf8(p.Text) << "}";
}
inline std::ostream& operator<<(std::ostream& out, const TGroupOutline& g) {
  out << "group{" << Cp1250ToUtf8(g.Name) << " | " << Cp1250ToUtf8(g.Text) << " |";
  for (const TPageOutline& p : g.Pages) out << ' ' << p;
  return out << "}";
}
