#include "MigrateSettings.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/CommonConsts.h"
#include "common/ProgramFiles.h"
#include "core/SysErrors.h"
#include "platform/DesktopEntry.h"

namespace fs = std::filesystem;

const std::array<TDefaultSetting, 21> DefaultSettings = {{
    {"LowIcons", TDefaultSetting::Integer, 0, ""},
    {"ListAutoComplete", TDefaultSetting::Integer, 1, ""},
    {"ConfirmPageDeletion", TDefaultSetting::Integer, 1, ""},
    {"ConfirmFolderDeletion", TDefaultSetting::Integer, 1, ""},
    {"AutoSaveTimeout", TDefaultSetting::Integer, 10, ""},
    {"AutoSave", TDefaultSetting::Integer, 0, ""},
    {"ZaboTrayHotKey", TDefaultSetting::Integer, CommonConsts::DefaultHotKey, ""},
    {"UndoLimit", TDefaultSetting::Integer, 100, ""},
    {"ShortcutText5", TDefaultSetting::String, 0, ""},
    {"ShortcutText4", TDefaultSetting::String, 0, ""},
    {"ShortcutText3", TDefaultSetting::String, 0, ""},
    {"ShortcutText2", TDefaultSetting::String, 0, ""},
    {"ShortcutText1", TDefaultSetting::String, 0, "TODO"},
    {"PanelBitmapFile", TDefaultSetting::String, 0, ""},
    {"GradientColor2", TDefaultSetting::Integer, 0, ""},
    {"GradientColor1", TDefaultSetting::Integer, 8388608, ""},
    {"OneColorColor", TDefaultSetting::Integer, 0, ""},
    {"PanelBackground", TDefaultSetting::Integer, 1, ""},
    {"ChangeFocusOnEdit", TDefaultSetting::Integer, 0, ""},
    {"ChangeFocusOnClick", TDefaultSetting::Integer, 0, ""},
    {"ResetUndoAfterSave", TDefaultSetting::Integer, 0, ""},
}};

const std::array<TEarlierVersion, 11> EarlierVersions = {{
    {"1.80", "Vantorel\\Zabo\\1.80", 9},
    {"1.72", "Vantorel\\Zabo\\1.72", 8},
    {"1.71", "Vantorel\\Zabo\\1.71", 8},
    {"1.70", "Vantorel\\Zabo\\1.70", 8},
    {"1.60", "Vantorel\\Zabo\\1.60", 7},
    {"1.50", "Vantorel\\Zabo\\1.50", 1},
    {"1.40", "Vantorel\\Zabo\\1.40", 1},
    {"1.30", "Vantorel\\Zabo\\1.30", 1},
    {"1.20", "Vantorel\\Zabo\\1.20", 1},
    {"1.10", "Kestrova\\Zabo\\1.10", 1},
    {"1.00", "Kestrova\\Zabo\\1.00", 1},
}};

namespace {

const char* const ThisVersion = "1.90";
const char* const Caption = "Zabo";
const char* const ProgramComment = "Poznámkový blok: skupiny stránek s texty";

bool Ask(IPrompts& prompts, const std::string& question) {
  return prompts.MessageBox(question, Caption, TMsgIcon::Question, TMsgButtons::YesNo) ==
         TMsgResult::Yes;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// XDG_DESKTOP_DIR from user-dirs.dirs: "$HOME/sub" or an absolute path, in double quotes.
std::string DesktopFromUserDirs(const std::string& home) {
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') config = home + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  const std::string lead = "XDG_DESKTOP_DIR=\"";
  while (std::getline(in, line)) {
    if (line.rfind(lead, 0) != 0) continue;
    auto close = line.find('"', lead.size());
    if (close == std::string::npos) return {};
    std::string value = line.substr(lead.size(), close - lead.size());
    if (value.rfind("$HOME", 0) == 0) return home + value.substr(5);
    return value[0] == '/' ? value : std::string();
  }
  return {};
}

std::string FolderOf(const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

void WriteDefaults(TRegistry& registry, int firstRow) {
  const std::string key = CommonConsts::MainFormKey;
  if (!registry.OpenKey(key, true)) return;
  for (int row = std::max(firstRow, 1); row <= int(DefaultSettings.size()); ++row) {
    const TDefaultSetting& d = DefaultSettings[row - 1];
    registry.WriteValue(key, d.Key,
                        d.Kind == TDefaultSetting::Integer
                            ? TRegValue::DWord(static_cast<std::uint32_t>(d.Number))
                            : TRegValue::String(d.Text));
  }
  registry.Flush();
}

TShortcutTarget ProgramTarget(const std::string& programPath) {
  std::error_code ec;
  std::string icon = FolderOf(programPath) + "/zabo.png";
  return {programPath, fs::exists(icon, ec) ? icon : std::string("zabo")};
}

TShortcutTarget ThisProgram() {
  std::error_code ec;
  return ProgramTarget(fs::read_symlink("/proc/self/exe", ec).string());
}

void MigrateSettings(TRegistry& registry, IPrompts& prompts, const TShortcutTarget& target) {
  try {
    if (registry.KeyExists(CommonConsts::SettingsKey)) return;
    const TEarlierVersion* found = nullptr;
    for (const auto& v : EarlierVersions) {
      if (registry.KeyExists(std::string("Software\\") + v.Key)) {
        found = &v;
        break;
      }
    }
    if (!found) {
      WriteDefaults(registry, 1);
    } else {
      std::string question = FormatMsg(FormatMsg("V registrech bylo nalezeno nastavení programu Zabo verze "
                                                 "%s. Chcete toto nastavení použít jako "
                                                 "výchozí i pro verzi %s?",
                                                 found->Version),
                                       ThisVersion);
      if (Ask(prompts, question)) {
        const std::string oldKey = std::string("Software\\") + found->Key;
        registry.CopyKey(oldKey, CommonConsts::SettingsKey);
        WriteDefaults(registry, found->FirstDefaultRow);
        if (Ask(prompts,
                FormatMsg("Chcete smazat nastavení verze %s z registrů?", found->Version))) {
          registry.DeleteKey(oldKey);
          registry.Flush();
        }
      } else {
        WriteDefaults(registry, 1);
      }
    }
    OfferShortcuts(prompts, target);
  } catch (...) {
    // A comfort step: the program starts all the same.
  }
}

void OfferShortcuts(IPrompts& prompts, const TShortcutTarget& target) {
  // An installed Zabo has its menu entry already; a second one would only shadow it.
  if (!HasInstalledMenuEntry(FolderOf(target.ProgramPath)) &&
      Ask(prompts, "Chcete umístit zástupce programu Zabo do nabídky aplikací?")) {
    std::string folder = ShellFolderPath("Programs");
    std::error_code ec;
    fs::create_directories(folder, ec);  // a fresh account may not have one yet
    CreateShellLink(folder + "/" + MenuEntryFileName, target, Caption);
  }
  if (Ask(prompts, "Chcete umístit zástupce programu Zabo na pracovní plochu?"))
    CreateShellLink(ShellFolderPath("Desktop") + "/" + MenuEntryFileName, target, Caption);
}

std::string ShellFolderPath(const std::string& folderName) {
  std::string home = Env("HOME");
  if (home.empty() || home[0] != '/' || (folderName != "Programs" && folderName != "Desktop"))
    throw Exception(
        FormatMsg("Nemůžu v registrech najít cestu k systémové složce \"%s\".", folderName));
  if (folderName == "Programs") {
    std::string data = Env("XDG_DATA_HOME");
    if (data.empty() || data[0] != '/') data = home + "/.local/share";
    return data + "/applications";
  }
  std::string desktop = DesktopFromUserDirs(home);
  return desktop.empty() ? home + "/Desktop" : desktop;
}

void CreateShellLink(const std::string& linkFile, const TShortcutTarget& target,
                     const std::string& description) {
  std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  entry += "Name=" + EntryString(description) + "\n";
  entry += "Comment=" + EntryString(ProgramComment) + "\n";
  // The applications menu files an entry under its categories; without one it lands in "Other".
  entry += "Categories=Office;\n";
  entry += "Exec=" + ExecArgument(target.ProgramPath) + "\n";
  entry += "Path=" + EntryString(FolderOf(target.ProgramPath)) + "\n";
  entry += "Icon=" + EntryString(target.Icon) + "\n";
  entry += "Terminal=false\n";
  QSaveFile file(QString::fromStdString(linkFile));
  bool ok = file.open(QIODevice::WriteOnly) &&
            file.write(entry.data(), qint64(entry.size())) == qint64(entry.size()) && file.commit();
  if (!ok) throw EFCreateError(FormatMsg("Cannot create file %s", linkFile));
  // Desktops start an entry from the desktop folder only when it is executable.
  QFile::setPermissions(QString::fromStdString(linkFile),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}
