// The association test every start runs, when the type is in place: the comparison of every
// piece beside a plain read of the same files, measured in the same run.
#include <benchmark/benchmark.h>

#include <QFile>

#include "../tests/support/TempFiles.h"
#include "associations/FileAssociations.h"
#include "platform/Registry.h"

namespace {

struct TRegistered {
  TTempDir Folder;
  TRegistry Registry{Folder.Path("registry.reg")};
  TFileAssociations Assoc{Registry};
  std::vector<std::string> Files;

  TRegistered() {
    Assoc.Folders = {Folder.Path("data"), Folder.Path("config")};
    Assoc.ProgramPath = Folder.Path("bin/zabo");
    const TAssociation& type = Assoc.Associations().front();
    Assoc.RegisterAssociation(type);
    Files = {Assoc.PackagePath(type), Assoc.MimeAppsPath(), Assoc.DesktopEntryPath(type)};
    for (const auto& [path, bytes] : Assoc.IconFiles(type))
      Files.push_back(Assoc.IconThemePath() + "/" + path);
  }
};

TRegistered& Registered() {
  static TRegistered registered;
  return registered;
}

void PlainReadOfThePieces(benchmark::State& state) {
  TRegistered& r = Registered();
  for (auto _ : state) {
    qint64 total = 0;
    for (const std::string& path : r.Files) {
      QFile file(QString::fromStdString(path));
      if (file.open(QIODevice::ReadOnly)) total += file.readAll().size();
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(PlainReadOfThePieces)->Unit(benchmark::kMicrosecond);

void StartupTestAllInPlace(benchmark::State& state) {
  TRegistered& r = Registered();
  if (!r.Assoc.AllAssociated()) state.SkipWithError("the type did not register");
  for (auto _ : state) benchmark::DoNotOptimize(r.Assoc.AllAssociated());
}
BENCHMARK(StartupTestAllInPlace)->Unit(benchmark::kMicrosecond);

}  // namespace
