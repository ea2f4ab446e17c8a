#include "ProgramFiles.h"

#include <sys/stat.h>

namespace {

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string WithSlash(std::string_view programFolder) {
  std::string folder(programFolder);
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string ManualPathOf(std::string_view programFolder) {
  const std::string folder = WithSlash(programFolder);
  const std::string beside = folder + "help/manual.htm";
  const std::string installed = folder + "../share/zabo/help/manual.htm";
  if (!IsFile(beside) && IsFile(installed)) return installed;
  return beside;
}

bool HasInstalledMenuEntry(std::string_view programFolder) {
  return IsFile(WithSlash(programFolder) + "../share/applications/" + MenuEntryFileName);
}
