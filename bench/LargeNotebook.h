// The large notebook the open and save benchmarks share: 2,000 groups of 100 pages, each page
// 500 bytes of text in lines; the whole-process scripts also use other shapes.
#pragma once

#include <memory>
#include <string>

#include "../tests/support/NoListeners.h"
#include "../tests/support/TempFiles.h"
#include "core/AppDocument.h"

constexpr int LargeGroupCount = 2000;
constexpr int LargePagesPerGroup = 100;  // 200,000 pages
constexpr std::size_t LargeTextBytes = 500;

struct TNotebookShape {
  int Groups = LargeGroupCount;
  int PagesPerGroup = LargePagesPerGroup;
  std::size_t TextBytes = LargeTextBytes;
};

// Writes the notebook to path with the first page active. Every openEvery-th group is saved
// open (0: all closed); no window hears of it.
inline void WriteLargeNotebook(const std::string& path, int openEvery = 0,
                               TNotebookShape shape = {}) {
  TNoListeners quiet;
  TAppDocument document;
  std::string text;
  for (std::size_t i = 0; text.size() < shape.TextBytes; ++i)
    text += (i % 12 == 11) ? std::string("\r\n") : std::string(1, static_cast<char>('a' + i % 26));
  text.resize(shape.TextBytes);
  for (int g = 0; g < shape.Groups; ++g) {
    auto group = std::make_unique<TZBDGroup>();
    group->SetName("Skupina " + std::to_string(g));
    group->SetExpanded(openEvery > 0 && g % openEvery == 0);
    for (int p = 0; p < shape.PagesPerGroup; ++p) {
      auto page = std::make_unique<TZBDPage>();
      page->SetName("Strana " + std::to_string(p));
      page->SetText(text);
      group->Pages().Add(std::move(page));
    }
    document.Groups().Add(std::move(group));
  }
  document.SetActive(0, 0);
  document.SetFileName(path);
  document.SaveDocument();
}
