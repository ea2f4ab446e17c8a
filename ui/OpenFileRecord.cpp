#include "OpenFileRecord.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "common/TrayChannel.h"
#include "core/BinaryFile.h"
#include "recovery/RecoveryStore.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* RecordExt = ".lock";

// The same file under whatever name it was reached by; a file that is gone by its clean name.
std::string SameFileKey(const std::string& path) {
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  if (!ec) return canonical.string();
  return fs::absolute(path, ec).lexically_normal().string();
}

std::string ReadSmallFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

TOpenFileRecord::TOpenFileRecord(fs::path folder, TProcessIdentity self)
    : FFolder(std::move(folder)), FSelf(std::move(self)) {}

TOpenFileRecord::~TOpenFileRecord() {
  Release();
}

fs::path TOpenFileRecord::DefaultFolder() {
  const std::string runtime = TrayChannel::RuntimeFolder();
  if (runtime.empty()) return {};
  return fs::path(runtime) / "zabo-open";
}

fs::path TOpenFileRecord::OwnRecord() const {
  if (FFolder.empty()) return {};
  return FFolder / (std::to_string(FSelf.Pid) + "-" + FSelf.StartTime + RecordExt);
}

void TOpenFileRecord::Claim(const std::string& path) noexcept {
  if (FFolder.empty()) return;
  if (path.empty()) return Release();
  std::error_code ec;
  fs::create_directories(FFolder, ec);
  ::chmod(FFolder.c_str(), 0700);
  TSnapshotInfo info;
  info.Owner = FSelf;
  info.FileName = SameFileKey(path);
  const std::string text = TRecoveryStore::EncodeInfo(info);
  // Written aside and renamed: a reader never sees half a record.
  try {
    TBinaryFile record(OwnRecord().string(), bmWrite);
    record.WriteString(text);
    record.Commit();
  } catch (const std::exception&) {
    // Better no record than one naming the file this Zabo had before.
    Release();
  }
}

void TOpenFileRecord::Release() noexcept {
  if (FFolder.empty()) return;
  std::error_code ec;
  fs::remove(OwnRecord(), ec);
}

bool TOpenFileRecord::OpenElsewhere(const std::string& path) const {
  if (FFolder.empty() || path.empty()) return false;
  const std::string wanted = SameFileKey(path);
  std::error_code ec;
  bool found = false;
  for (const fs::directory_entry& entry : fs::directory_iterator(FFolder, ec)) {
    if (entry.path().extension() != RecordExt || entry.path() == OwnRecord()) continue;
    TSnapshotInfo info;
    if (!TRecoveryStore::DecodeInfo(ReadSmallFile(entry.path()), info)) continue;
    if (info.Owner == FSelf) continue;
    if (!IsRunning(info.Owner)) {
      // A Zabo that ended without clearing its record (killed, crashed).
      std::error_code ignored;
      fs::remove(entry.path(), ignored);
      continue;
    }
    found |= info.FileName == wanted;
  }
  return found;
}
