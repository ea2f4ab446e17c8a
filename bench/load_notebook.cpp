// The model load alone as a whole process: reads the notebook given into an application
// document, as the window does before it shows the tree, and prints the seconds the load took.
// The document is never freed, as in zabo-doc: the process ends right after.
#include <chrono>
#include <cstdio>
#include <exception>

#include "core/AppDocument.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: load_notebook FILE\n");
    return 2;
  }
  try {
    auto* document = new TAppDocument;
    document->SetFileName(argv[1]);
    const auto start = std::chrono::steady_clock::now();
    document->LoadDocument();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.4f\n", took.count());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
