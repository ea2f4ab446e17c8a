#include "SettingsStore.h"

#include <QString>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/CommaText.h"
#include "common/CommonConsts.h"
#include "core/Cp1250.h"

namespace {

// "PageText.Font.Name" lives in the value "Name" of FormKey\PageText\Font.
std::pair<std::string, std::string> PropertyLocation(const std::string& formKey,
                                                     const std::string& path) {
  std::string key = formKey;
  std::size_t start = 0, dot;
  while ((dot = path.find('.', start)) != std::string::npos) {
    key += '\\' + path.substr(start, dot - start);
    start = dot + 1;
  }
  return {key, path.substr(start)};
}

bool SamePathIgnoringCase(const std::string& a, const std::string& b) {
  return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(std::filesystem::path(path), ec);
}

}  // namespace

SettingsStore::SettingsStore(TRegistry& registry, std::string formName, TOptions options)
    : Reg(registry),
      Key(std::string(CommonConsts::SettingsKey) + "\\" + formName),
      Options(options) {}

void SettingsStore::Declare(const std::string& key, TSettingValue defaultValue) {
  Named[key] = {TypeOf(defaultValue), std::move(defaultValue)};
}

void SettingsStore::DeclareProperty(const std::string& path, TSettingValue designValue) {
  TProperty& p = Properties[path];
  p.Declared = TypeOf(designValue);
  p.Value = std::move(designValue);
}

std::vector<std::string> SettingsStore::DeclaredKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, _] : Named) keys.push_back(key);
  return keys;
}

std::vector<std::string> SettingsStore::DeclaredProperties() const {
  std::vector<std::string> paths;
  for (const auto& [path, _] : Properties) paths.push_back(path);
  return paths;
}

SettingsStore::TNamed& SettingsStore::NamedOrThrow(const std::string& key) {
  return const_cast<TNamed&>(std::as_const(*this).NamedOrThrow(key));
}

const SettingsStore::TNamed& SettingsStore::NamedOrThrow(const std::string& key) const {
  auto it = Named.find(key);
  if (it == Named.end()) throw ESettingError("Setting \"" + key + "\" is not declared in " + Key);
  return it->second;
}

SettingsStore::TProperty& SettingsStore::PropertyOrThrow(const std::string& path) {
  auto it = Properties.find(path);
  if (it == Properties.end())
    throw ESettingError("Property \"" + path + "\" is not declared in " + Key);
  return it->second;
}

const TSettingValue& SettingsStore::Value(const std::string& key) const {
  return NamedOrThrow(key).Value;
}
bool SettingsStore::GetBool(const std::string& key) const {
  return SettingToBool(Value(key));
}
std::int32_t SettingsStore::GetInt(const std::string& key) const {
  return SettingToInt(Value(key));
}
std::string SettingsStore::GetString(const std::string& key) const {
  return SettingToString(Value(key));
}

void SettingsStore::SetNamed(const std::string& key, TSettingValue value) {
  NamedOrThrow(key).Value = std::move(value);
}
void SettingsStore::SetBool(const std::string& key, bool value) {
  SetNamed(key, value);
}
void SettingsStore::SetInt(const std::string& key, std::int32_t value) {
  SetNamed(key, value);
}
void SettingsStore::SetString(const std::string& key, const std::string& value) {
  SetNamed(key, value);
}

void SettingsStore::BindProperty(const std::string& path, std::function<TSettingValue()> get,
                                 std::function<void(const TSettingValue&)> set) {
  TProperty& p = PropertyOrThrow(path);
  p.Get = std::move(get);
  p.Set = std::move(set);
  if (p.Loaded && p.Set) p.Set(p.Value);
}

void SettingsStore::BindBool(const std::string& path, std::function<bool()> get,
                             std::function<void(bool)> set) {
  BindProperty(
      path, [get] { return TSettingValue(get()); },
      [set](const TSettingValue& v) { set(SettingToBool(v)); });
}

void SettingsStore::BindInt(const std::string& path, std::function<std::int32_t()> get,
                            std::function<void(std::int32_t)> set) {
  BindProperty(
      path, [get] { return TSettingValue(get()); },
      [set](const TSettingValue& v) { set(SettingToInt(v)); });
}

void SettingsStore::BindString(const std::string& path, std::function<std::string()> get,
                               std::function<void(const std::string&)> set) {
  BindProperty(
      path, [get] { return TSettingValue(get()); },
      [set](const TSettingValue& v) { set(SettingToString(v)); });
}

void SettingsStore::BindStringList(const std::string& path,
                                   std::function<std::vector<std::string>()> get,
                                   std::function<void(const std::vector<std::string>&)> set) {
  BindProperty(
      path, [get] { return TSettingValue(get()); },
      [set](const TSettingValue& v) {
        if (auto list = std::get_if<std::vector<std::string>>(&v)) set(*list);
      });
}

const TSettingValue& SettingsStore::PropertyValue(const std::string& path) const {
  return const_cast<SettingsStore*>(this)->PropertyOrThrow(path).Value;
}

void SettingsStore::SetPropertyValue(const std::string& path, TSettingValue value) {
  TProperty& p = PropertyOrThrow(path);
  p.Value = std::move(value);
  if (p.Set) p.Set(p.Value);
}

// ---- loading and saving ----

void SettingsStore::LoadSettings() {
  for (auto& [name, setting] : Named) {
    auto raw = Reg.ReadValue(Key, name);
    auto decoded = raw ? DecodeSetting(*raw) : std::nullopt;
    if (auto v = decoded ? ConvertSetting(*decoded, setting.Declared) : std::nullopt)
      setting.Value = *v;
  }
  for (auto& [path, p] : Properties) {
    auto [key, name] = PropertyLocation(Key, path);
    auto raw = Reg.ReadValue(key, name);
    auto decoded = raw ? DecodeSetting(*raw) : std::nullopt;
    if (auto v = decoded ? ConvertSetting(*decoded, p.Declared) : std::nullopt) {
      p.Value = *v;
      p.Loaded = true;
      if (p.Set) p.Set(p.Value);
    }
  }
  LoadPlacement();
  if (Options.RecentFiles) LoadRecent();
}

void SettingsStore::Put(const std::string& key, const std::string& name, const TRegValue& value) {
  if (Reg.ReadValue(key, name) != value) Reg.WriteValue(key, name, value);
}

void SettingsStore::SaveSettings() {
  Reg.OpenKey(Key, true);
  for (const auto& [name, setting] : Named)
    Put(Key, name, EncodeSetting(setting.Value, TSettingKind::Named));
  for (auto& [path, p] : Properties) {
    if (p.Get) {
      // A control that hands back another type (a spin box's text, say) is stored as declared.
      if (auto v = ConvertSetting(p.Get(), p.Declared)) p.Value = *v;
    }
    auto [key, name] = PropertyLocation(Key, path);
    Put(key, name, EncodeSetting(p.Value, TSettingKind::Property));
  }
  SavePlacement();
  if (Options.RecentFiles) SaveRecent();
  Reg.Flush();
}

// ---- placement ----

void SettingsStore::LoadPlacement() {
  if (Options.Placement == TPlacementKind::None) return;
  auto read = [&](const char* name, TSettingType type) {
    auto raw = Reg.ReadValue(Key, name);
    auto v = raw ? DecodeSetting(*raw) : std::nullopt;
    return v ? ConvertSetting(*v, type) : std::nullopt;
  };
  auto intOr = [&](const char* name, int fallback) {
    auto n = read(name, TSettingType::Int);
    return n ? std::get<std::int32_t>(*n) : fallback;
  };
  Stored = TStoredPlacement{};
  Stored.Left = intOr("Left", -1);
  Stored.Top = intOr("Top", -1);
  if (auto res = Reg.ReadValue(Key, "ScreenRes"); res && res->Is(TRegType::Sz))
    Stored.ScreenRes = res->Data;
  if (Options.Placement == TPlacementKind::Full) {
    Stored.Width = intOr("Width", -1);
    Stored.Height = intOr("Height", -1);
    Stored.State = intOr("State", 0);
    if (auto mainForm = read("MainForm", TSettingType::Bool))
      Stored.MainForm = std::get<bool>(*mainForm);
  }
}

void SettingsStore::SavePlacement() {
  if (Options.Placement == TPlacementKind::None || !PlacementGetter) return;
  TWindowPlacement w = PlacementGetter();
  auto putInt = [&](const char* name, int value) {
    Put(Key, name, TRegValue::DWord(static_cast<std::uint32_t>(value)));
  };
  if (w.PositionKnown) {
    putInt("Left", w.NormalBounds.Left);
    putInt("Top", w.NormalBounds.Top);
    Put(Key, "ScreenRes", TRegValue::String(ScreenResText(w.ScreenWidth, w.ScreenHeight)));
  }
  if (Options.Placement == TPlacementKind::Full) {
    if (w.SizeKnown) {
      putInt("Width", w.NormalBounds.Width);
      putInt("Height", w.NormalBounds.Height);
    }
    putInt("State", static_cast<int>(w.State));
    Put(Key, "MainForm", EncodeSetting(Options.MainForm, TSettingKind::Named));
  }
}

// ---- recent files ----

void SettingsStore::AddRecent(const std::string& path) {
  // The desktop's own recently-used list (recently-used.xbel) is not fed: it is shared with
  // every toolkit's programs and has no safe merge short of a full XML rewrite.
  auto same = std::find_if(Recent.begin(), Recent.end(),
                           [&](const std::string& e) { return SamePathIgnoringCase(e, path); });
  if (same != Recent.end()) Recent.erase(same);
  Recent.insert(Recent.begin(), path);
  RebuildRecentMenu();
}

std::string SettingsStore::RecentFile(int index) const {
  return index >= 0 && index < RecentCount() ? Recent[index] : std::string();
}

void SettingsStore::RebuildRecentMenu() {
  Recent.erase(std::remove_if(Recent.begin(), Recent.end(),
                              [](const std::string& p) { return !FileExists(p); }),
               Recent.end());
  Menu.clear();
  for (int i = 0; i < RecentCount() && i < MaxRecentFiles; ++i)
    Menu.push_back({"&" + std::to_string(i + 1) + " " + Recent[i], Recent[i], i + 1});
  if (OnRecentMenuChanged) OnRecentMenuChanged();
}

void SettingsStore::LoadRecent() {
  auto raw = Reg.ReadValue(Key, CommonConsts::RecentFilesValue);
  auto entries = raw && raw->Is(TRegType::Binary) ? DecodeStringList(raw->Data) : std::nullopt;
  if (entries) {
    Recent.clear();
    for (const auto& e : *entries) Recent.push_back(Cp1250ToUtf8(e));
  }
  RebuildRecentMenu();
}

void SettingsStore::SaveRecent() {
  if (RecentCount() > MaxRecentFiles) Recent.resize(MaxRecentFiles);
  Put(Key, CommonConsts::RecentFilesValue,
      TRegValue::Binary(EncodeStringList(RecentFilesInCp1250(Recent))));
}

std::vector<std::string> RecentFilesInCp1250(const std::vector<std::string>& paths) {
  // A path that code page cannot spell would come back as another, nonexistent path.
  std::vector<std::string> encoded;
  for (const auto& path : paths) {
    std::string cp = Utf8ToCp1250(path);
    if (Cp1250ToUtf8(cp) == path) encoded.push_back(std::move(cp));
  }
  return encoded;
}
