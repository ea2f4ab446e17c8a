// Writes a large benchmark notebook to the path given, for the whole-process comparisons of
// bench/zabo_doc_processes.sh and bench/zabo_window_open.sh: by default the 200,000-page notebook
// of the in-process benchmarks, or GROUPS groups of PAGES pages of TEXT_BYTES bytes each.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "LargeNotebook.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 5) {
    std::fprintf(stderr, "Usage: write_large_notebook FILE [GROUPS PAGES TEXT_BYTES]\n");
    return 2;
  }
  TNotebookShape shape;
  if (argc == 5) {
    shape.Groups = std::atoi(argv[2]);
    shape.PagesPerGroup = std::atoi(argv[3]);
    shape.TextBytes = static_cast<std::size_t>(std::atol(argv[4]));
  }
  try {
    WriteLargeNotebook(argv[1], 0, shape);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
