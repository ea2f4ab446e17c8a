#include "TrayState.h"

#include "common/CommaText.h"
#include "common/CommonConsts.h"
#include "core/Cp1250.h"
#include "platform/Registry.h"

namespace Tray {

std::string ProgramFolderOf(std::string_view programFile) {
  std::size_t slash = programFile.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(programFile.substr(0, slash));
}

std::string MainProgramPathOf(std::string_view programFolder) {
  std::string folder(programFolder);
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + "zabo";
}

namespace {
std::vector<std::string> FromCp1250(std::vector<std::string> entries) {
  for (std::string& e : entries) e = Cp1250ToUtf8(e);
  return entries;
}
}  // namespace

std::vector<std::string> LoadRecentFiles(const TRegistry& registry) {
  auto raw = registry.ReadValue(CommonConsts::MainFormKey, CommonConsts::RecentFilesValue);
  // The head (type tag and length) is skipped unread, as it always was.
  if (!raw || raw->Data.size() < 8) return {};
  return FromCp1250(ParseCommaText(std::string_view(raw->Data).substr(8)));
}

std::int32_t LoadHotKey(const TRegistry& registry) {
  auto raw = registry.ReadValue(CommonConsts::MainFormKey, CommonConsts::HotKeyValue);
  auto code = raw ? raw->AsDWord() : std::nullopt;
  return code ? std::int32_t(*code) : CommonConsts::DefaultHotKey;
}

std::vector<std::string> RecentFilesFromBlock(std::string_view block) {
  return FromCp1250(ParseCommaText(block));
}

int HotKeyModifiers(std::int32_t code) {
  return ((code & CommonConsts::HotKeyShift) ? ModShift : 0) |
         ((code & CommonConsts::HotKeyCtrl) ? ModControl : 0) |
         ((code & CommonConsts::HotKeyAlt) ? ModAlt : 0);
}

int HotKeyVirtualKey(std::int32_t code) {
  return int(std::uint32_t(code) % 8192);
}

std::vector<TMenuItem> TrayMenuItems(const std::vector<std::string>& recentFiles) {
  std::vector<TMenuItem> items;
  items.push_back({CmdStartZabo, "Spustit &Zabo", false, true});
  items.push_back({CmdSeparator1, "", true});
  for (std::size_t i = 0; i < recentFiles.size(); ++i)
    items.push_back({int(i), "&" + std::to_string(i) + " " + recentFiles[i]});
  items.push_back({CmdSeparator2, "", true});
  items.push_back({CmdOptions, "&Možnosti..."});
  items.push_back({CmdExit, "&Konec"});
  return items;
}

std::optional<std::vector<std::string>> ZaboArguments(int command,
                                                      const std::vector<std::string>& recentFiles) {
  if (command == CmdStartZabo) return std::vector<std::string>{};
  if (command == CmdOptions) return std::vector<std::string>{"-zabotrayoptions"};
  if (command >= 0 && std::size_t(command) < recentFiles.size())
    return std::vector<std::string>{recentFiles[std::size_t(command)]};
  return std::nullopt;
}

}  // namespace Tray
