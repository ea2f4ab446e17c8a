// The layers of the source tree and the check that every #include and every library link points
// down: a folder may use its own layer and the layers its row names, never one above.
#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

struct TLayer {
  std::string_view Name;
  std::vector<std::string_view> Folders;  // the top-level folders that make up the layer
  std::vector<std::string_view> MayUse;   // the layers below it that it may include and link
};

using TLayerTable = std::vector<TLayer>;

// The layer a top-level folder belongs to; nullptr for a folder of no layer.
const TLayer* LayerOfFolder(const TLayerTable& table, std::string_view folder);
bool MayUse(const TLayerTable& table, std::string_view fromFolder, std::string_view toFolder);

// What is wrong with the table itself: a row naming a layer that has none, or a circle.
std::vector<std::string> TableFaults(const TLayerTable& table);

// The folder a quoted or angled include names, seen from a file in fromFolder: the first part of
// its path ("../undo/x.h" from core/ is undo/); the own folder for a bare name; empty for an
// include that is no path of the tree (<QString>, <nlohmann/json.hpp>).
std::string IncludedFolder(const TLayerTable& table, std::string_view fromFolder,
                           std::string_view includeLine);

// "folder/file:line: includes <path> (layer a may not use layer b)" for every upward include in
// the sources (.h, .cpp, .c) of the table's folders under root.
std::vector<std::string> UpwardIncludes(const std::filesystem::path& root, const TLayerTable& table);

// The same for the libraries and programs. Each line of links reads
// "FOLDER TARGET DEP;DEP;...", as the build writes it for every target the folders define; a
// dependency that no line defines (Qt, the test framework) is outside the tree and free.
std::vector<std::string> UpwardLinks(std::istream& links, const TLayerTable& table);
