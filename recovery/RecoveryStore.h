// The folder of recovery snapshots ($XDG_STATE_HOME/zabo/recovery). Each running Zabo with
// unsaved changes keeps two files there under its own id: "<id>.zbd", the document in the
// native format, and "<id>.lock", a few key=value lines naming the owning process and the
// document's file (with the file's time and size as the document last read or wrote it). A
// snapshot whose owner is gone is an orphan: the program ended without closing. Orphans the
// user declines go to "old/", where the ten newest are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ProcessIdentity.h"
#include "core/DiskStamp.h"

struct TSnapshotInfo {
  TProcessIdentity Owner;
  std::string FileName;  // the document's file; empty for a document that has none
  // The file as the document last read or wrote it, when it did.
  std::optional<TDiskStamp> Stamp{};  // {}: a brace list may leave it out without a warning
};

struct TOrphan {
  std::string Id;
  TSnapshotInfo Info;
  std::filesystem::file_time_type Written;
};

class TRecoveryStore {
 public:
  static constexpr std::size_t KeptAside = 10;

  explicit TRecoveryStore(std::filesystem::path folder = DefaultFolder());
  // $XDG_STATE_HOME/zabo/recovery, or ~/.local/state/zabo/recovery when that is unset or not
  // an absolute path.
  static std::filesystem::path DefaultFolder();

  const std::filesystem::path& Folder() const { return FFolder; }
  std::filesystem::path SnapshotPath(const std::string& id) const;
  std::filesystem::path LockPath(const std::string& id) const;
  std::filesystem::path AsideFolder() const { return FFolder / "old"; }
  // An id no other Zabo uses: the process id and a random part.
  static std::string NewId();

  // The lock first, then the snapshot, each replaced atomically: a crash in between leaves the
  // previous pair or a lock naming a live owner, never half a file. Throws on failure.
  void Write(const std::string& id, const char* bytes, std::size_t size,
             const TSnapshotInfo& info) const;
  // The snapshot, then its lock.
  void Remove(const std::string& id) const noexcept;

  // Snapshots whose owner no longer runs, the most recently written first. Locks of dead owners
  // without a snapshot are cleared away on the way.
  std::vector<TOrphan> Orphans() const;
  // The orphan's snapshot becomes the snapshot of `id` with a lock naming `info`. False when it
  // is gone (another Zabo took it first).
  bool Adopt(const TOrphan& orphan, const std::string& id, const TSnapshotInfo& info) const;
  // Into old/ with its lock; only the ten most recently written stay there.
  void MoveAside(const std::string& id) const noexcept;

  static std::string EncodeInfo(const TSnapshotInfo& info);
  // False for text that names no owner.
  static bool DecodeInfo(const std::string& text, TSnapshotInfo& info);

 private:
  void EnsureFolder() const;
  void RemoveTemporaries(const std::string& id) const noexcept;
  void TrimAside() const noexcept;

  std::filesystem::path FFolder;
};
