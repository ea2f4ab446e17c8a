#include "SnapshotWriter.h"

#include <string.h>

#include <cstring>
#include <utility>

TSnapshotWriter::TSnapshotWriter(TRecoveryStore store, std::string id)
    : FStore(std::move(store)), FId(std::move(id)), FThread([this] { Run(); }) {}

TSnapshotWriter::~TSnapshotWriter() {
  {
    std::lock_guard lock(FMutex);
    FStopping = true;
  }
  FWake.notify_one();
  FThread.join();
}

void TSnapshotWriter::TBuffer::Reserve(std::size_t size) {
  if (Capacity >= size) return;
  Data.reset();
  Capacity = size + size / 8 + 4096;
  Data.reset(new char[Capacity]);
}

TSnapshotWriter::TBuffer TSnapshotWriter::TakeBuffer() {
  std::lock_guard lock(FMutex);
  ++FTaken;
  return std::exchange(FSpare, {});
}

std::size_t TSnapshotWriter::Prepared() const {
  std::lock_guard lock(FMutex);
  return FSpare.Capacity;
}

void TSnapshotWriter::Prepare(std::size_t size) {
  TJob job;
  job.Kind = TJob::Prepare;
  job.Buffer.Size = size;
  Push(std::move(job));
}

void TSnapshotWriter::Push(TJob job) {
  {
    std::lock_guard lock(FMutex);
    if (job.Kind == TJob::Write) ++FWrites;
    job.Taken = FTaken;
    FJobs.push_back(std::move(job));
  }
  FWake.notify_one();
}

void TSnapshotWriter::Write(TBuffer buffer, TSnapshotInfo info, TSnapshotSeal seal) {
  TJob job;
  job.Buffer = std::move(buffer);
  job.Info = std::move(info);
  job.Seal = std::move(seal);
  Push(std::move(job));
}

void TSnapshotWriter::Remove() {
  TJob job;
  job.Kind = TJob::Remove;
  Push(std::move(job));
}

bool TSnapshotWriter::Writing() const {
  std::lock_guard lock(FMutex);
  return FWrites > 0;
}

void TSnapshotWriter::Wait() {
  std::unique_lock lock(FMutex);
  FDone.wait(lock, [this] { return FJobs.empty() && !FBusy; });
}

bool TSnapshotWriter::TakeFailure() {
  std::lock_guard lock(FMutex);
  return std::exchange(FFailed, false);
}

// Nothing here may throw: an exception would end the whole program, and a job left unfinished
// would keep Wait waiting for ever. Every failure is counted as a failed snapshot instead.
bool TSnapshotWriter::Do(TJob& job, std::size_t spare) noexcept {
  try {
    switch (job.Kind) {
      case TJob::Remove:
        FStore.Remove(FId);
        break;
      case TJob::Prepare:
        if (spare < job.Buffer.Size) {
          job.Buffer.Reserve(job.Buffer.Size);
          job.Buffer.Size = 0;
          // Touching every page puts it in place now, on this thread.
          std::memset(job.Buffer.Data.get(), 0, job.Buffer.Capacity);
        }
        break;
      case TJob::Write: {
        // A locked document's plain text does not outlive the write, whether it succeeds or not.
        struct TWipe {
          TJob& Job;
          ~TWipe() {
            if (Job.Seal.Key && Job.Buffer.Data) explicit_bzero(Job.Buffer.Data.get(), Job.Buffer.Size);
          }
        } wipe{job};
        FStore.Write(FId, job.Buffer.Data.get(), job.Buffer.Size, job.Info, job.Seal);
        break;
      }
    }
    return true;
  } catch (...) {
    // Nobody to tell from here; the scheduler tries again one interval later.
    job.Buffer = {};
    return false;
  }
}

void TSnapshotWriter::Run() {
  std::unique_lock lock(FMutex);
  for (;;) {
    FWake.wait(lock, [this] { return FStopping || !FJobs.empty(); });
    if (FJobs.empty()) return;  // stopping, and everything is done
    TJob job = std::move(FJobs.front());
    FJobs.pop_front();
    FBusy = true;
    const std::size_t spare = FSpare.Capacity;
    lock.unlock();
    const bool failed = !Do(job, spare);
    lock.lock();
    if (job.Kind == TJob::Remove) FSpare = {};
    FBusy = false;
    if (job.Kind == TJob::Write) --FWrites;
    FFailed = FFailed || failed;
    // A written copy's memory goes back at once: a notebook with unsaved changes would otherwise
    // hold a second copy of itself between snapshots. So does a block made too late, after the
    // copy it was meant for was taken without it.
    if (job.Kind == TJob::Prepare && job.Taken == FTaken && job.Buffer.Capacity > FSpare.Capacity)
      FSpare = std::move(job.Buffer);
    FDone.notify_all();
  }
}
