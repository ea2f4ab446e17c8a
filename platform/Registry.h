// The current user's registry, kept as a text file in the syntax of a ".reg" export so that a
// person can read and fix it. Key paths are relative to HKEY_CURRENT_USER, separated by "\";
// key and value names compare ignoring (ASCII) letter case and keep the case first written.
//
// Writes collect in a batch. Flush() takes an exclusive lock, reads the file as it is now,
// applies only what this batch did (values set or deleted, keys created or deleted) and
// replaces the file atomically, so programs that share the file never lose each other's
// values and a crash never leaves half a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/SysErrors.h"
#include "platform/RegistryHive.h"

class IPrompts;

class ERegistryError : public Exception {
 public:
  using Exception::Exception;
};

class TRegistry {
 public:
  // The file is read at once; a missing file is an empty registry.
  explicit TRegistry(std::string filePath);
  ~TRegistry();  // writes what is still pending, quietly
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // $ZABO_CONFIG_HOME, else $XDG_CONFIG_HOME/zabo, else $HOME/.config/zabo.
  static std::string ConfigFolder();
  static std::string DefaultFilePath();  // ConfigFolder() + "/registry.reg"
  // The process's registry on DefaultFilePath(), made on first use.
  static TRegistry& Default();

  const std::string& FilePath() const { return Path; }

  bool KeyExists(std::string_view path) const;
  // Opens a key: true when it exists, or when canCreate and it was created.
  bool OpenKey(std::string_view path, bool canCreate);
  // Deletes a key with all its subkeys; false when there was none.
  bool DeleteKey(std::string_view path);
  std::vector<std::string> SubkeyNames(std::string_view path) const;
  std::vector<std::string> ValueNames(std::string_view path) const;  // "" is the default value

  std::optional<TRegValue> ReadValue(std::string_view path, std::string_view name) const;
  void WriteValue(std::string_view path, std::string_view name, TRegValue value);  // makes the key
  bool DeleteValue(std::string_view path, std::string_view name);

  // Copies a key with every value and subkey into another key (made when missing), over what
  // is there; the source stays. False when the source does not exist.
  bool CopyKey(std::string_view from, std::string_view to);

  bool HasPendingChanges() const { return !Ops.empty(); }
  // Merges the batch into the file. Throws ERegistryError when the file cannot be written;
  // the batch then stays pending.
  void Flush();
  bool TryFlush() noexcept;
  // Reads the file again and reapplies what is still pending.
  void Reload();

  // The file could not be read in full: the readable part is in use and the file was set
  // aside (when it could be). The notice is given out once.
  // Copies go to "<file>.damaged", "<file>.damaged-2" and so on, up to this many names.
  static constexpr int MaxDamagedCopies = 100;
  bool Damaged() const { return !DamageText.empty(); }
  std::optional<std::string> TakeDamageNotice();

  using TOp = TRegOp;

 private:
  void LoadFromDisk();
  void NoteDamage(const std::string& bytes, int badLine);
  void Record(TOp op);

  std::string Path;
  TRegNode Root;  // the current view: the file as read plus the pending batch
  std::vector<TOp> Ops;
  std::string DamageText;
  std::string NotedBytes;     // the damaged content last reported
  std::string SetAsideBytes;  // the damaged content already kept aside
  bool DamageNoticeGiven = false;
};

// Shows a registry's damage notice, once, as a warning.
void ReportRegistryDamage(TRegistry& registry, IPrompts& prompts);
