// Runs a program as a script would, its output streams caught in files of a temporary folder.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "TempFiles.h"

extern char** environ;

struct TRun {
  int exitCode = -1;  // -1 when it could not start or did not exit normally
  std::string out, err;
};

// Where and with what environment a program runs; by default the test's own.
struct TRunPlace {
  std::string WorkDir{};             // empty: the test's
  std::vector<std::string> Unset{};  // environment variables the program does not get
  std::string Stdin{};               // a file for standard input; empty: the test's
};

// `program` is looked up in PATH unless it names a file.
inline TRun RunProgram(const TTempDir& dir, const std::string& program,
                       const std::vector<std::string>& args, const TRunPlace& place = {}) {
  const std::string outPath = dir.Path("stdout"), errPath = dir.Path("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (!place.Stdin.empty())
    posix_spawn_file_actions_addopen(&actions, 0, place.Stdin.c_str(), O_RDONLY, 0);
  if (!place.WorkDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, place.WorkDir.c_str());
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    bool keep = true;
    for (const std::string& name : place.Unset)
      keep = keep && !(entry.starts_with(name) && entry.size() > name.size() && entry[name.size()] == '=');
    if (keep) env.push_back(*e);
  }
  env.push_back(nullptr);
  pid_t pid;
  TRun run;
  if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadBytes(outPath);
  run.err = ReadBytes(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return run;
}
