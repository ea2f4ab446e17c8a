#include "ProgramFiles.h"

#include <sys/stat.h>

namespace {

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string ManualPathOf(std::string_view programFolder) {
  std::string folder(programFolder);
  if (folder.empty() || folder.back() != '/') folder += '/';
  const std::string beside = folder + "help/manual.htm";
  const std::string installed = folder + "../share/zabo/help/manual.htm";
  if (!IsFile(beside) && IsFile(installed)) return installed;
  return beside;
}
