#include "SnapshotWriter.h"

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

TSnapshotWriter::TBuffer TSnapshotWriter::TakeBuffer(std::size_t size) {
  TBuffer buffer;
  {
    std::lock_guard lock(FMutex);
    buffer = std::exchange(FSpare, {});
  }
  if (buffer.Capacity < size) {
    // Some room to grow, so that typing does not cost a new block each time.
    buffer.Capacity = size + size / 8 + 4096;
    buffer.Data.reset(new char[buffer.Capacity]);
  }
  buffer.Size = size;
  return buffer;
}

void TSnapshotWriter::Push(TJob job) {
  {
    std::lock_guard lock(FMutex);
    if (!job.Remove) ++FWrites;
    FJobs.push_back(std::move(job));
  }
  FWake.notify_one();
}

void TSnapshotWriter::Write(TBuffer buffer, TSnapshotInfo info) {
  TJob job;
  job.Buffer = std::move(buffer);
  job.Info = std::move(info);
  Push(std::move(job));
}

void TSnapshotWriter::Remove() {
  TJob job;
  job.Remove = true;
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

void TSnapshotWriter::Run() {
  std::unique_lock lock(FMutex);
  for (;;) {
    FWake.wait(lock, [this] { return FStopping || !FJobs.empty(); });
    if (FJobs.empty()) return;  // stopping, and everything is done
    TJob job = std::move(FJobs.front());
    FJobs.pop_front();
    FBusy = true;
    lock.unlock();
    bool failed = false;
    if (job.Remove) {
      FStore.Remove(FId);
    } else {
      try {
        FStore.Write(FId, job.Buffer.Data.get(), job.Buffer.Size, job.Info);
      } catch (const std::exception&) {
        // Nobody to tell from here; the scheduler tries again one interval later.
        failed = true;
      }
    }
    lock.lock();
    FBusy = false;
    if (!job.Remove) --FWrites;
    FFailed = FFailed || failed;
    if (job.Buffer.Capacity > FSpare.Capacity) FSpare = std::move(job.Buffer);
    FDone.notify_all();
  }
}
