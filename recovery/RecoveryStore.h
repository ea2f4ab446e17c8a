// The folder of recovery snapshots ($XDG_STATE_HOME/zabo/recovery). Each running Zabo with
// unsaved changes keeps two files there under its own id: the snapshot "<id>.<generation>.zbd",
// the document in the native format (locked with the document's key when the document is), and "<id>.lock", a few key=value lines naming the owning
// process, the document's file (with the file's time and size as the document last read or
// wrote it) and the generation of the snapshot they belong with. A lock of an earlier version
// names no generation and pairs with "<id>.zbd". A snapshot whose owner is gone is an orphan:
// the program ended without closing. Orphans the user declines go to "old/", where the ten
// newest are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProcessIdentity.h"
#include "core/DiskStamp.h"
#include "core/Services.h"

struct TSnapshotInfo {
  TProcessIdentity Owner;
  std::string FileName;  // the document's file; empty for a document that has none
  // The file as the document last read or wrote it, when it did.
  std::optional<TDiskStamp> Stamp{};  // {}: a brace list may leave it out without a warning
};

// A locked document's snapshot is sealed with the document's own key, so it opens with the same
// password and never holds the plain text.
struct TSnapshotSeal {
  IDocumentLock* Lock = nullptr;
  std::shared_ptr<const IDocumentKey> Key;  // none: the snapshot is plain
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
  // The snapshot the lock of `id` names ("<id>.zbd" when there is no lock).
  std::filesystem::path SnapshotPath(const std::string& id) const;
  std::filesystem::path LockPath(const std::string& id) const;
  std::filesystem::path AsideFolder() const { return FFolder / "old"; }
  // An id no other Zabo uses: the process id and a random part.
  static std::string NewId();

  // The snapshot and its lock change together: the new generation is written beside the old
  // one, then the lock is replaced by one naming it, then the old generation goes. A crash or a
  // failure at any step leaves the previous pair (the very first time: a lock naming a snapshot
  // that is not there, which counts as none). Throws on failure.
  void Write(const std::string& id, const char* bytes, std::size_t size,
             const TSnapshotInfo& info, const TSnapshotSeal& seal = {}) const;
  // The snapshot (every generation of it), then its lock.
  void Remove(const std::string& id) const noexcept;

  // Snapshots whose owner no longer runs, the most recently written first. On the way, what dead
  // owners left half done is cleared: locks without their snapshot, superseded generations and
  // the temporary files of writes that never ended. A generation newer than the one its lock
  // names (its lock was never written) goes to old/.
  std::vector<TOrphan> Orphans() const;
  // The orphan's snapshot becomes the snapshot of `id` with a lock naming `info`. False when it
  // is gone (another Zabo took it first).
  bool Adopt(const TOrphan& orphan, const std::string& id, const TSnapshotInfo& info) const;
  // Into old/ with its lock, under a name nothing there has yet; only the ten most recently
  // written stay there.
  void MoveAside(const std::string& id) const noexcept;

  static std::string EncodeInfo(const TSnapshotInfo& info);
  // False for text that names no owner.
  static bool DecodeInfo(const std::string& text, TSnapshotInfo& info);

 private:
  void EnsureFolder() const;
  // The generation the lock of `id` names: 0 for a lock of an earlier version; nothing when
  // there is no lock.
  std::optional<std::uint64_t> Generation(const std::string& id) const;
  std::filesystem::path GenerationPath(const std::string& id, std::uint64_t generation) const;
  void WriteLock(const std::string& id, const TSnapshotInfo& info,
                 std::uint64_t generation) const;
  // Every snapshot of `id` but the generation `keep`; those newer than it go to old/ when
  // `newerAside` is set.
  void RemoveGenerations(const std::string& id, std::optional<std::uint64_t> keep,
                         bool newerAside = false) const noexcept;
  void RemoveTemporaries(const std::string& id) const noexcept;
  // Moves `path` into old/ as "<id>.zbd" or, when that is taken, "<id>-2.zbd" and so on; the
  // stem used, empty when it did not move.
  std::string MoveIntoAside(const std::filesystem::path& path, const std::string& id) const noexcept;
  void TrimAside() const noexcept;

  std::filesystem::path FFolder;
};
