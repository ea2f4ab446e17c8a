// The text of a PDF file, sheet by sheet, as pdftotext (poppler-utils) reads it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunProgram.h"

inline bool HavePdfToText() {
  TTempDir dir;
  return RunProgram(dir, "pdftotext", {"-v"}).exitCode == 0;
}

// pdftotext ends every page with a form feed.
inline std::vector<std::string> PdfPages(const TTempDir& dir, const std::string& pdf) {
  const TRun run = RunProgram(dir, "pdftotext", {"-layout", pdf, "-"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> pages;
  std::size_t start = 0;
  for (std::size_t feed; (feed = run.out.find('\f', start)) != std::string::npos; start = feed + 1)
    pages.push_back(run.out.substr(start, feed - start));
  return pages;
}

// The first line with text on each page: the title of the entry the sheet starts with.
inline std::vector<std::string> PdfFirstLines(const TTempDir& dir, const std::string& pdf) {
  std::vector<std::string> lines;
  for (const std::string& page : PdfPages(dir, pdf)) {
    const std::size_t start = page.find_first_not_of(" \n");
    lines.push_back(start == std::string::npos
                        ? std::string()
                        : page.substr(start, page.find('\n', start) - start));
  }
  return lines;
}
