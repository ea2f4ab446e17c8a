// Writes the large benchmark notebook to the path given, for the whole-process comparisons of
// bench/zabo_doc_processes.sh.
#include <cstdio>
#include <exception>

#include "LargeNotebook.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: write_large_notebook FILE\n");
    return 2;
  }
  try {
    WriteLargeNotebook(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
