#include "SnapshotScheduler.h"

#include <string.h>

#include "core/AppDocument.h"
#include "core/NativeFormat.h"

namespace {
constexpr int PollMs = 1000;
}

TSnapshotScheduler::TSnapshotScheduler(TAppDocument& document, TRecoveryStore store)
    : FDocument(document),
      FStore(std::move(store)),
      FId(TRecoveryStore::NewId()),
      FSelf(CurrentProcess()),
      FWriter(FStore, FId),
      FQuietSince(document.Services().Ticks->TickCount()) {
  FTimer.setInterval(PollMs);
  QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
  FTimer.start();
}

TSnapshotScheduler::~TSnapshotScheduler() {
  FTimer.stop();
  FWriter.Remove();
}

void TSnapshotScheduler::Poll() {
  if (FAdopting) return;
  if (FWriter.TakeFailure()) FSnapshotChange.reset();
  const std::uint32_t now = FDocument.Services().Ticks->TickCount();
  if (FDocument.Operation() != opNone) return;
  if (!FDocument.Modified()) {
    if (FHasSnapshot) FWriter.Remove();
    FHasSnapshot = false;
    FPending = false;
    FQuietSince = now;
    return;
  }
  if (FSnapshotChange == FDocument.ChangeCount()) {
    FQuietSince = now;
    return;
  }
  const auto waited = static_cast<std::int32_t>(now - FQuietSince);
  // The writer's thread gets the memory ready a few seconds ahead, so the copy does not pay for
  // new pages, yet the memory is not held through the whole interval. The copy waits for a later
  // pass: taken now, it would find no memory ready and pay for its own.
  if (!FPending && waited >= IntervalMs - PrepareAheadMs) {
    PrepareMemory();
    return;
  }
  // A write still running holds the previous copy; this one waits rather than take more memory.
  if (waited < IntervalMs || FWriter.Writing()) return;
  TakeSnapshot();
  FQuietSince = now;
}

void TSnapshotScheduler::PrepareMemory() {
  FWriter.Prepare(NativeDocumentSize(FDocument));
  FPending = true;
}

void TSnapshotScheduler::TakeSnapshot() {
  // One pass into the block made ready beforehand; a second one only when it was too small (or
  // not ready).
  TSnapshotWriter::TBuffer buffer = FWriter.TakeBuffer();
  std::size_t size = WriteNativeDocumentTo(FDocument, buffer.Data.get(), buffer.Capacity);
  if (size > buffer.Capacity) {
    // The block it lets go of holds the start of the copy: a locked document's plain text.
    if (FDocument.Locked() && buffer.Data) explicit_bzero(buffer.Data.get(), buffer.Capacity);
    buffer.Reserve(size);
    size = WriteNativeDocumentTo(FDocument, buffer.Data.get(), buffer.Capacity);
  }
  buffer.Size = size;
  FWriter.Write(std::move(buffer),
                {FSelf, FDocument.HasFile() ? FDocument.FileName() : std::string(),
                 FDocument.DiskStamp()},
                {FDocument.Services().Lock, FDocument.LockKey()});
  FSnapshotChange = FDocument.ChangeCount();
  FHasSnapshot = true;
  FPending = false;
}

void TSnapshotScheduler::Flush() {
  FWriter.Wait();
}

bool TSnapshotScheduler::Adopt(const TOrphan& orphan, const std::string& fileName) {
  FWriter.Wait();
  FAdopting = FStore.Adopt(orphan, FId, {FSelf, fileName, orphan.Info.Stamp});
  return FAdopting;
}

void TSnapshotScheduler::MarkCurrent() {
  FAdopting = false;
  FSnapshotChange = FDocument.ChangeCount();
  FHasSnapshot = true;
  FQuietSince = FDocument.Services().Ticks->TickCount();
}

void TSnapshotScheduler::SetAside() {
  FWriter.Wait();
  FStore.MoveAside(FId);
  FAdopting = false;
  FHasSnapshot = false;
  FSnapshotChange.reset();
}
