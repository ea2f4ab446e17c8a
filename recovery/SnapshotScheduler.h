// Keeps a snapshot of the document on disk while it has unsaved changes: a change is copied at
// most one interval after it was made, and never more often than once an interval. The copy is
// taken on the caller's (the UI) thread, straight into one block of memory; the writer thread
// puts it on disk, sealed when the document is locked. Without unsaved changes there is no snapshot, and a clean exit leaves none.
#pragma once

#include <QTimer>
#include <cstdint>
#include <optional>
#include <string>

#include "RecoveryStore.h"
#include "SnapshotWriter.h"

class TAppDocument;

class TSnapshotScheduler {
 public:
  static constexpr std::int32_t IntervalMs = 30000;
  static constexpr std::int32_t PrepareAheadMs = 5000;

  explicit TSnapshotScheduler(TAppDocument& document, TRecoveryStore store = TRecoveryStore());
  // A clean exit: the snapshot goes.
  ~TSnapshotScheduler();
  TSnapshotScheduler(const TSnapshotScheduler&) = delete;
  TSnapshotScheduler& operator=(const TSnapshotScheduler&) = delete;

  // Looks at the document: removes the snapshot when nothing is unsaved, copies it when a change
  // has waited a whole interval. A timer calls it every second; the interval is measured on the
  // document's tick clock. A pass that makes memory ready leaves the copy to a later pass, also
  // when it comes late (after a long operation or a suspend), so that the copy finds the memory.
  // Between Adopt and MarkCurrent or SetAside it does nothing.
  void Poll();
  // Has the writer's thread make memory ready for the next copy.
  void PrepareMemory();
  // Copies the document now, whatever the clock says.
  void TakeSnapshot();
  // Until the writer has put everything on disk.
  void Flush();

  const TRecoveryStore& Store() const { return FStore; }
  const std::string& Id() const { return FId; }
  std::string SnapshotPath() const { return FStore.SnapshotPath(FId).string(); }

  // The orphan's snapshot becomes this process's, bound to `fileName` (empty: none). False when
  // another Zabo took it first. Until it is known to be readable (MarkCurrent) or not (SetAside)
  // nothing is written under this process's id, so a copy that cannot be read reaches old/ as
  // it was.
  bool Adopt(const TOrphan& orphan, const std::string& fileName);
  // The document now holds exactly what the snapshot holds.
  void MarkCurrent();
  // The snapshot is not usable (it could not be read): it goes to old/ for the user to look at.
  void SetAside();
  // The memory made ready for the next copy (0: none).
  std::size_t PreparedMemory() const { return FWriter.Prepared(); }

 private:
  TAppDocument& FDocument;
  const TRecoveryStore FStore;
  const std::string FId;
  const TProcessIdentity FSelf;
  TSnapshotWriter FWriter;
  QTimer FTimer;
  bool FHasSnapshot = false;
  bool FPending = false;  // a change waits to be copied, and memory for the copy is on its way
  bool FAdopting = false;  // an adopted copy is being read
  std::optional<std::uint64_t> FSnapshotChange;  // the document's change count it holds
  std::uint32_t FQuietSince;                     // last tick with nothing waiting to be copied
};
