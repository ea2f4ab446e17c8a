#include "DesktopForms.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <cctype>
#include <vector>

#include "associations/FileAssociations.h"
#include "platform/DesktopEntry.h"

namespace {

std::string XmlEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Trimmed(const std::string& s) {
  const char* blanks = " \t\r";
  std::string::size_type first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool IsGroupHeader(const std::string& line) {
  std::string t = Trimmed(line);
  return !t.empty() && t.front() == '[';
}

const char* const DefaultGroup = "[Default Applications]";

// The line of `mime` in the default group; -1 when there is none. `group` gets the group's
// header line, or -1.
int FindDefaultLine(const std::vector<std::string>& lines, const std::string& mime, int& group) {
  group = -1;
  bool inGroup = false;
  for (int i = 0; i < int(lines.size()); ++i) {
    if (IsGroupHeader(lines[i])) {
      inGroup = Trimmed(lines[i]) == DefaultGroup;
      if (inGroup && group < 0) group = i;
      continue;
    }
    if (!inGroup) continue;
    std::string::size_type eq = lines[i].find('=');
    if (eq != std::string::npos && Trimmed(lines[i].substr(0, eq)) == mime) return i;
  }
  return -1;
}

}  // namespace

std::string MimePackageXml(const TAssociation& a) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  xml += "  <mime-type type=\"" + XmlEscaped(MimeTypeName(a)) + "\">\n";
  xml += "    <comment>" + XmlEscaped(a.Description) + "</comment>\n";
  xml += "    <icon name=\"" + XmlEscaped(MimeIconName(a)) + "\"/>\n";
  for (const std::string& e : TFileAssociations::SplitExtensions(a.Extensions))
    xml += "    <glob pattern=\"*." + XmlEscaped(Lower(e)) + "\" case-sensitive=\"false\"/>\n";
  if (!a.Magics.empty()) {
    // Any one of the matches identifies the type.
    xml += "    <magic priority=\"50\">\n";
    for (const std::string& magic : a.Magics)
      xml += "      <match type=\"string\" offset=\"0\" value=\"" + XmlEscaped(magic) + "\"/>\n";
    xml += "    </magic>\n";
  }
  xml += "  </mime-type>\n</mime-info>\n";
  return xml;
}

std::optional<std::string> MimePackageComment(const std::string& xml) {
  QXmlStreamReader reader(QByteArray::fromStdString(xml));
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == u"comment" &&
        !reader.attributes().hasAttribute("xml:lang"))
      return reader.readElementText().toStdString();
  }
  return std::nullopt;
}

std::string DesktopCommand(const std::string& program, const std::string& parameters) {
  std::string args;
  for (std::string::size_type i = 0; i < parameters.size(); ++i) {
    if (parameters.compare(i, 4, "\"%1\"") == 0) {
      args += "%f";
      i += 3;
    } else if (parameters.compare(i, 2, "%1") == 0) {
      args += "%f";
      i += 1;
    } else if (parameters[i] == '%') {
      args += "%%";
    } else {
      args += parameters[i];
    }
  }
  std::string command = ExecProgram(program);
  if (!args.empty()) command += " " + EntryString(args);
  return command;
}

std::optional<std::string> DesktopEntryText(const TAssociation& a, const std::string& programPath,
                                            const std::string& applicationTitle) {
  for (const TAction& action : a.Actions) {
    if (action.ActionName != "open") continue;
    std::string program = action.ProgramSource == 0   ? programPath
                          : action.ProgramSource == 1 ? action.ProgramFile
                                                      : std::string();
    if (program.empty()) return std::nullopt;
    std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    entry += "Name=" + EntryString(applicationTitle) + "\n";
    entry += "Comment=" + EntryString(a.Description) + "\n";
    entry += "Exec=" + DesktopCommand(program, action.Parameters) + "\n";
    entry += "Icon=" + EntryString(MimeIconName(a)) + "\n";
    entry += "MimeType=" + MimeTypeName(a) + ";\n";
    // Only for opening files; the program's own menu entry is another one.
    entry += "NoDisplay=true\nTerminal=false\n";
    return entry;
  }
  return std::nullopt;
}

std::optional<std::string> DefaultApplication(const std::string& list, const std::string& mime) {
  std::vector<std::string> lines = Lines(list);
  int group;
  int line = FindDefaultLine(lines, mime, group);
  if (line < 0) return std::nullopt;
  return Trimmed(lines[line].substr(lines[line].find('=') + 1));
}

std::string WithDefaultApplication(const std::string& list, const std::string& mime,
                                   const std::string& value) {
  std::vector<std::string> lines = Lines(list);
  int group;
  int line = FindDefaultLine(lines, mime, group);
  const std::string entry = mime + "=" + value;
  if (line >= 0) {
    lines[line] = entry;
  } else if (group >= 0) {
    lines.insert(lines.begin() + group + 1, entry);
  } else {
    if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.push_back("");
    lines.push_back(DefaultGroup);
    lines.push_back(entry);
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

std::string FirstApplication(const std::string& value) {
  return Trimmed(value.substr(0, value.find(';')));
}
