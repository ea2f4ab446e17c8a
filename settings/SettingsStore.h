// The persistent settings of one window: declared named values, properties of its controls,
// its placement and (for the main window) the recent-files list, all below
// FormKey = "Software\Vantorel\Zabo\1.90\<window name>".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Services.h"
#include "core/SysErrors.h"
#include "platform/Registry.h"
#include "settings/Placement.h"
#include "settings/SettingValue.h"

// A key that the store does not declare: a programming error.
class ESettingError : public Exception {
 public:
  using Exception::Exception;
};

struct TRecentMenuEntry {
  std::string Caption;  // "&%d %s"
  std::string Path;
  int Position = 0;  // 1-based
  bool operator==(const TRecentMenuEntry&) const = default;
};

class SettingsStore : public ISettings {
 public:
  enum class TPlacementKind { None, Position, Full };  // nothing; Left/Top/ScreenRes; all of it
  struct TOptions {
    TPlacementKind Placement = TPlacementKind::None;
    bool MainForm = false;     // the application's main window
    bool RecentFiles = false;  // keeps "MRUList"
  };
  static constexpr int MaxRecentFiles = 9;

  SettingsStore(TRegistry& registry, std::string formName, TOptions options);
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  const std::string& FormKey() const { return Key; }
  TRegistry& Registry() const { return Reg; }

  // ---- declarations; the default's type is the setting's type ----
  void Declare(const std::string& key, TSettingValue defaultValue);
  // A control property by dotted path ("PageText.Font.Name"), with its design value.
  void DeclareProperty(const std::string& path, TSettingValue designValue);
  bool IsDeclared(const std::string& key) const { return Named.count(key) != 0; }
  std::vector<std::string> DeclaredKeys() const;
  std::vector<std::string> DeclaredProperties() const;

  // ---- named settings ----
  bool GetBool(const std::string& key) const override;
  std::int32_t GetInt(const std::string& key) const override;
  std::string GetString(const std::string& key) const override;
  const TSettingValue& Value(const std::string& key) const;
  // The value changes in memory and takes the setter's type; it reaches the registry on save.
  void SetBool(const std::string& key, bool value);
  void SetInt(const std::string& key, std::int32_t value);
  void SetString(const std::string& key, const std::string& value);

  // ---- property settings ----
  // Binds a property to its control. A value already loaded from the registry is handed to the
  // setter at once; from then on loading hands values to the setter and saving asks the getter.
  void BindProperty(const std::string& path, std::function<TSettingValue()> get,
                    std::function<void(const TSettingValue&)> set);
  void BindBool(const std::string& path, std::function<bool()> get, std::function<void(bool)> set);
  void BindInt(const std::string& path, std::function<std::int32_t()> get,
               std::function<void(std::int32_t)> set);
  void BindString(const std::string& path, std::function<std::string()> get,
                  std::function<void(const std::string&)> set);
  void BindStringList(const std::string& path, std::function<std::vector<std::string>()> get,
                      std::function<void(const std::vector<std::string>&)> set);
  // The value an unbound property holds (its design value until one is loaded).
  const TSettingValue& PropertyValue(const std::string& path) const;
  void SetPropertyValue(const std::string& path, TSettingValue value);

  // ---- placement ----
  const TStoredPlacement& StoredPlacement() const { return Stored; }
  // Asked at save for what to write; without it the stored placement is left as it is.
  void BindPlacement(std::function<TWindowPlacement()> get) { PlacementGetter = std::move(get); }

  // ---- recent files (main window) ----
  // Moves the path to the head (removing an entry equal to it, letter case ignored) and
  // rebuilds the menu. The list is cut to 9 only when saved.
  void AddRecent(const std::string& path);
  std::string RecentFile(int index) const;  // "" past the end
  int RecentCount() const { return static_cast<int>(Recent.size()); }
  const std::vector<std::string>& RecentFiles() const { return Recent; }
  // The submenu as last rebuilt: files that no longer exist are dropped from the list first.
  const std::vector<TRecentMenuEntry>& RecentMenu() const { return Menu; }
  std::function<void()> OnRecentMenuChanged;

  // Reads every declared setting, the placement and the recent files. A value that is missing,
  // unreadable or of a type that does not fit leaves the setting as it was.
  void LoadSettings();
  // Writes them back and flushes the registry; throws ERegistryError when the file cannot be
  // written. Values equal to what the registry already holds are not rewritten, so another
  // program's newer value of a setting this window did not change survives.
  void SaveSettings();

 private:
  struct TNamed {
    TSettingType Declared;
    TSettingValue Value;
  };
  struct TProperty {
    TSettingType Declared;
    TSettingValue Value;
    bool Loaded = false;
    std::function<TSettingValue()> Get;
    std::function<void(const TSettingValue&)> Set;
  };

  TNamed& NamedOrThrow(const std::string& key);
  const TNamed& NamedOrThrow(const std::string& key) const;
  TProperty& PropertyOrThrow(const std::string& path);
  void SetNamed(const std::string& key, TSettingValue value);
  void Put(const std::string& key, const std::string& name, const TRegValue& value);
  void LoadPlacement();
  void SavePlacement();
  void LoadRecent();
  void SaveRecent();
  void RebuildRecentMenu();

  TRegistry& Reg;
  std::string Key;
  TOptions Options;
  std::map<std::string, TNamed> Named;
  std::map<std::string, TProperty> Properties;
  TStoredPlacement Stored;
  std::function<TWindowPlacement()> PlacementGetter;
  std::vector<std::string> Recent;
  std::vector<TRecentMenuEntry> Menu;
};

// The recent files as the tray program reads them, in code page 1250 (in the registry and in
// the message to it); a path that code page cannot spell is left out.
std::vector<std::string> RecentFilesInCp1250(const std::vector<std::string>& paths);
