#include "DesktopEntry.h"

std::string EntryString(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string ExecArgument(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return EntryString(quoted + "\"");
}

std::string ExecProgram(const std::string& path) {
  static const char* const reserved = " \t\n\r\"'\\><~|&;$*?#()`%";
  return path.find_first_of(reserved) == std::string::npos ? EntryString(path) : ExecArgument(path);
}
