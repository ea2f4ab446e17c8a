// Writes this process's snapshot on a thread of its own, so that typing never waits for the
// disk. Jobs run in the order they were given; the thread never sees the document, only a copy
// of its bytes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "RecoveryStore.h"

class TSnapshotWriter {
 public:
  // A block of memory for one copy of the document, made ready on the thread shortly before the
  // copy and freed there once the copy is written.
  struct TBuffer {
    std::unique_ptr<char[]> Data;
    std::size_t Size = 0;
    std::size_t Capacity = 0;

    // Room for `size` bytes and some to grow, so that typing does not cost a new block each
    // time. What it held is lost.
    void Reserve(std::size_t size);
  };

  TSnapshotWriter(TRecoveryStore store, std::string id);
  // Finishes the jobs given, then stops.
  ~TSnapshotWriter();
  TSnapshotWriter(const TSnapshotWriter&) = delete;
  TSnapshotWriter& operator=(const TSnapshotWriter&) = delete;

  // The block Prepare made; empty when there is none (yet). A block still being made when this
  // is called is freed once made: the copy it was meant for has gone without it.
  TBuffer TakeBuffer();
  // Makes sure a block of `size` bytes waits, its pages in place, so that the copy on the UI
  // thread does not pay for new memory. Done on the thread.
  void Prepare(std::size_t size);
  // The size of the block waiting for the next copy, 0 when none waits.
  std::size_t Prepared() const;
  // A sealed copy's plain bytes are wiped once written.
  void Write(TBuffer buffer, TSnapshotInfo info, TSnapshotSeal seal = {});
  // The snapshot goes, and the memory kept for the next one with it.
  void Remove();
  // A copy is waiting or being written: it holds its memory until then.
  bool Writing() const;
  // Until every job given so far is done.
  void Wait();
  // A write, or the making of a block, failed since the last call.
  bool TakeFailure();

 private:
  struct TJob {
    enum { Write, Prepare, Remove } Kind = Write;
    TBuffer Buffer;
    TSnapshotInfo Info;
    TSnapshotSeal Seal;
    std::uint64_t Taken = 0;  // Prepare: blocks taken when it was given
  };
  void Run();
  // One job, on the thread; false when it failed.
  bool Do(TJob& job, std::size_t spare) noexcept;
  void Push(TJob job);

  const TRecoveryStore FStore;
  const std::string FId;
  mutable std::mutex FMutex;
  std::condition_variable FWake, FDone;
  std::deque<TJob> FJobs;
  bool FBusy = false;
  int FWrites = 0;  // writes given and not yet done
  bool FStopping = false;
  bool FFailed = false;
  std::uint64_t FTaken = 0;  // calls of TakeBuffer
  TBuffer FSpare;
  std::thread FThread;  // last: it starts once everything above exists
};
