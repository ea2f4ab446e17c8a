/*
 * Checks a table of layers, each owning folders and naming the layers it may use. TableFaults
 * checks the table itself for names without a row and for layers that use each other in a circle.
 * UpwardIncludes reads every source file under each layer's folders and reports includes into a
 * layer it may not use. UpwardLinks does the same for link targets read as lines of "folder name
 * dep;dep". Both go through MayUse and word their faults with Fault.
 */
#include "LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Returns the first row with that name, or null when there is none.
const TLayer* FindLayer(const TLayerTable& table, std::string_view name) {
  for (const TLayer& layer : table)
    if (layer.Name == name) return &layer;
  return nullptr;
}

// Dereferences both layers unchecked. Callers reach it only after MayUse returned false, which
// happens only when both folders belong to a layer.
std::string Fault(std::string_view where, std::string_view what, std::string_view fromFolder,
                  std::string_view toFolder, const TLayerTable& table) {
  std::ostringstream out;
  out << where << ": " << what << " (layer " << LayerOfFolder(table, fromFolder)->Name
      << " may not use layer " << LayerOfFolder(table, toFolder)->Name << ")";
  return out.str();
}

bool IsSource(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".c";
}

}  // namespace

// When a folder is listed in several rows, the first row wins.
const TLayer* LayerOfFolder(const TLayerTable& table, std::string_view folder) {
  for (const TLayer& layer : table)
    if (std::find(layer.Folders.begin(), layer.Folders.end(), folder) != layer.Folders.end())
      return &layer;
  return nullptr;
}

// Folders outside every layer and folders of the same layer are always allowed. Otherwise the
// target layer's name must appear in the source layer's MayUse list.
bool MayUse(const TLayerTable& table, std::string_view fromFolder, std::string_view toFolder) {
  const TLayer* from = LayerOfFolder(table, fromFolder);
  const TLayer* to = LayerOfFolder(table, toFolder);
  if (!from || !to || from == to) return true;
  return std::find(from->MayUse.begin(), from->MayUse.end(), to->Name) != from->MayUse.end();
}

std::vector<std::string> TableFaults(const TLayerTable& table) {
  std::vector<std::string> faults;
  for (const TLayer& layer : table)
    for (std::string_view used : layer.MayUse)
      if (!FindLayer(table, used))
        faults.push_back(std::string(layer.Name) + " uses " + std::string(used) + ", which has no row");
  // Peel off the layers that use nothing left; what cannot be peeled off stands in a circle.
  std::set<std::string_view> left;
  // Names used but missing from the table are never in left, so they do not block peeling. If A
  // uses B and B uses A, neither is ever peeled, and both are reported.
  for (const TLayer& layer : table) left.insert(layer.Name);
  for (bool peeled = true; peeled && !left.empty();) {
    peeled = false;
    for (const TLayer& layer : table) {
      if (!left.count(layer.Name)) continue;
      if (std::none_of(layer.MayUse.begin(), layer.MayUse.end(),
                       [&](std::string_view used) { return left.count(used) != 0; })) {
        left.erase(layer.Name);
        peeled = true;
      }
    }
  }
  // The set yields the names in sorted order.
  for (std::string_view name : left) faults.push_back(std::string(name) + " stands in a circle");
  return faults;
}

std::string IncludedFolder(const TLayerTable& table, std::string_view fromFolder,
                           std::string_view includeLine) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(includeLine.begin(), includeLine.end(), match, include)) return {};
  const bool quoted = match[1] == "\"";
  const fs::path path = match[2].str();
  fs::path resolved = path;
  // Only quoted paths starting with "." are resolved against the including folder. From folder
  // "app", "../core/x.h" becomes "core/x.h", which gives "core".
  if (quoted && !path.empty() && path.begin()->string().starts_with("."))
    resolved = (fs::path(fromFolder) / path).lexically_normal();
  // A bare file name in quotes belongs to the including folder; in angle brackets it belongs to no
  // folder.
  if (std::distance(resolved.begin(), resolved.end()) == 1)
    return quoted ? std::string(fromFolder) : std::string();
  const std::string first = resolved.begin()->string();
  // A first component that no layer lists, such as a system or library header, counts as no
  // folder.
  return LayerOfFolder(table, first) ? first : std::string();
}

std::vector<std::string> UpwardIncludes(const fs::path& root, const TLayerTable& table) {
  std::vector<std::string> faults;
  for (const TLayer& layer : table) {
    for (std::string_view folder : layer.Folders) {
      if (!fs::is_directory(root / folder)) continue;
      std::vector<fs::path> files;
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder))
        if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
      // Sorting makes the order of the faults the same on every run.
      std::sort(files.begin(), files.end());
      for (const fs::path& file : files) {
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
          const std::string used = IncludedFolder(table, folder, line);
          if (used.empty() || MayUse(table, folder, used)) continue;
          std::ostringstream where;
          where << file.lexically_relative(root).string() << ":" << number;
          faults.push_back(Fault(where.str(), "includes " + used + "/", folder, used, table));
        }
      }
    }
  }
  return faults;
}

std::vector<std::string> UpwardLinks(std::istream& links, const TLayerTable& table) {
  struct TTarget {
    std::string Folder, Name;
    std::vector<std::string> Deps;
  };
  std::vector<TTarget> targets;
  std::map<std::string, std::string> folderOf;
  for (std::string line; std::getline(links, line);) {
    std::istringstream fields(line);
    TTarget target;
    std::string deps;
    // Lines without at least a folder and a name are skipped. Only the first whitespace-separated
    // field after them is read as the dependency list.
    if (!(fields >> target.Folder >> target.Name)) continue;
    fields >> deps;
    std::istringstream list(deps);
    for (std::string dep; std::getline(list, dep, ';');)
      if (!dep.empty()) target.Deps.push_back(dep);
    // A name listed twice keeps the folder of its last line.
    folderOf[target.Name] = target.Folder;
    targets.push_back(std::move(target));
  }
  std::vector<std::string> faults;
  for (const TTarget& target : targets) {
    for (const std::string& dep : target.Deps) {
      const auto found = folderOf.find(dep);
      // Dependencies that name no listed target are not checked.
      if (found == folderOf.end() || MayUse(table, target.Folder, found->second)) continue;
      faults.push_back(Fault(target.Name, "links " + dep, target.Folder, found->second, table));
    }
  }
  return faults;
}
