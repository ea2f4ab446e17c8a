#include "RecoveryStore.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>

#include "core/BinaryFile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* SnapshotExt = ".zbd";
constexpr const char* LockExt = ".lock";

std::string ReadSmallFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAtomically(const fs::path& path, const char* bytes, std::size_t size) {
  TBinaryFile file(path.string(), bmWrite);
  file.WriteString(std::string_view(bytes, size));
  file.Commit();
}

// A file name may hold any byte but "/" and NUL: line breaks and backslashes are escaped so
// that each value stays on its line.
std::string Escape(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string Unescape(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      out += value[i + 1] == 'n' ? '\n' : value[i + 1];
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

bool HasExtension(const fs::path& path, const char* ext) {
  return path.extension() == ext;
}

}  // namespace

TRecoveryStore::TRecoveryStore(fs::path folder) : FFolder(std::move(folder)) {}

fs::path TRecoveryStore::DefaultFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  fs::path base;
  if (state && fs::path(state).is_absolute()) {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : ".") / ".local" / "state";
  }
  return base / "zabo" / "recovery";
}

fs::path TRecoveryStore::SnapshotPath(const std::string& id) const {
  return FFolder / (id + SnapshotExt);
}

fs::path TRecoveryStore::LockPath(const std::string& id) const {
  return FFolder / (id + LockExt);
}

std::string TRecoveryStore::NewId() {
  std::random_device seed;
  std::ostringstream id;
  id << ::getpid() << '-' << std::hex << seed();
  return id.str();
}

std::string TRecoveryStore::EncodeInfo(const TSnapshotInfo& info) {
  std::ostringstream out;
  out << "pid=" << info.Owner.Pid << "\n"
      << "start=" << Escape(info.Owner.StartTime) << "\n"
      << "boot=" << Escape(info.Owner.BootId) << "\n"
      << "file=" << Escape(info.FileName) << "\n";
  if (info.Stamp && info.Stamp->Path == info.FileName)
    out << "stamp=" << info.Stamp->Time << " " << info.Stamp->Size << "\n";
  return out.str();
}

bool TRecoveryStore::DecodeInfo(const std::string& text, TSnapshotInfo& info) {
  info = {};
  bool pid = false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = Unescape(line.substr(eq + 1));
    if (key == "pid") {
      char* end = nullptr;
      info.Owner.Pid = std::strtoll(value.c_str(), &end, 10);
      pid = !value.empty() && *end == '\0' && info.Owner.Pid > 0;
    } else if (key == "start") {
      info.Owner.StartTime = value;
    } else if (key == "boot") {
      info.Owner.BootId = value;
    } else if (key == "file") {
      info.FileName = value;
    } else if (key == "stamp") {
      TDiskStamp stamp;
      std::istringstream fields(value);
      if (fields >> stamp.Time >> stamp.Size && fields.peek() == std::char_traits<char>::eof())
        info.Stamp = stamp;
    }
  }
  // A stamp belongs to the file named; an unreadable one is as good as none.
  if (info.Stamp) info.Stamp->Path = info.FileName;
  return pid;
}

void TRecoveryStore::EnsureFolder() const {
  std::error_code error;
  fs::create_directories(FFolder, error);
  // The snapshots hold the user's notes: for the user's eyes only.
  fs::permissions(FFolder, fs::perms::owner_all, error);
}

void TRecoveryStore::Write(const std::string& id, const char* bytes, std::size_t size,
                           const TSnapshotInfo& info) const {
  EnsureFolder();
  const std::string lock = EncodeInfo(info);
  WriteAtomically(LockPath(id), lock.data(), lock.size());
  WriteAtomically(SnapshotPath(id), bytes, size);
}

void TRecoveryStore::Remove(const std::string& id) const noexcept {
  std::error_code error;
  fs::remove(SnapshotPath(id), error);
  fs::remove(LockPath(id), error);
  RemoveTemporaries(id);
}

// What an atomic write left behind when its process died in the middle of it.
void TRecoveryStore::RemoveTemporaries(const std::string& id) const noexcept {
  std::error_code error;
  const std::string prefix = "." + id + ".";
  for (fs::directory_iterator it(FFolder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(".tmp")) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

std::vector<TOrphan> TRecoveryStore::Orphans() const {
  std::vector<TOrphan> orphans;
  std::error_code error;
  for (fs::directory_iterator it(FFolder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    if (!HasExtension(path, LockExt) || !it->is_regular_file()) continue;
    TOrphan orphan;
    orphan.Id = path.stem().string();
    if (!DecodeInfo(ReadSmallFile(path), orphan.Info) || IsRunning(orphan.Info.Owner)) continue;
    std::error_code missing;
    orphan.Written = fs::last_write_time(SnapshotPath(orphan.Id), missing);
    if (missing) {
      Remove(orphan.Id);
      continue;
    }
    orphans.push_back(std::move(orphan));
  }
  std::sort(orphans.begin(), orphans.end(),
            [](const TOrphan& a, const TOrphan& b) { return a.Written > b.Written; });
  return orphans;
}

bool TRecoveryStore::Adopt(const TOrphan& orphan, const std::string& id,
                           const TSnapshotInfo& info) const {
  EnsureFolder();
  const std::string lock = EncodeInfo(info);
  WriteAtomically(LockPath(id), lock.data(), lock.size());
  std::error_code error;
  fs::rename(SnapshotPath(orphan.Id), SnapshotPath(id), error);
  if (error) {
    fs::remove(LockPath(id), error);
    return false;
  }
  fs::remove(LockPath(orphan.Id), error);
  RemoveTemporaries(orphan.Id);
  return true;
}

void TRecoveryStore::MoveAside(const std::string& id) const noexcept {
  std::error_code error;
  fs::create_directories(AsideFolder(), error);
  fs::rename(SnapshotPath(id), AsideFolder() / SnapshotPath(id).filename(), error);
  fs::rename(LockPath(id), AsideFolder() / LockPath(id).filename(), error);
  RemoveTemporaries(id);
  TrimAside();
}

void TRecoveryStore::TrimAside() const noexcept {
  struct TEntry {
    fs::path Path;
    fs::file_time_type Written;
  };
  std::vector<TEntry> snapshots;
  std::error_code error;
  for (fs::directory_iterator it(AsideFolder(), error), end; !error && it != end;
       it.increment(error)) {
    std::error_code unreadable;
    auto written = it->last_write_time(unreadable);
    if (HasExtension(it->path(), SnapshotExt) && !unreadable)
      snapshots.push_back({it->path(), written});
  }
  if (snapshots.size() <= KeptAside) return;
  std::sort(snapshots.begin(), snapshots.end(),
            [](const TEntry& a, const TEntry& b) { return a.Written > b.Written; });
  for (std::size_t i = KeptAside; i < snapshots.size(); ++i) {
    fs::path lock = snapshots[i].Path;
    lock.replace_extension(LockExt);
    fs::remove(snapshots[i].Path, error);
    fs::remove(lock, error);
  }
}
