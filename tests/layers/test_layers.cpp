#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "LayerCheck.h"
#include "support/TempFiles.h"

namespace fs = std::filesystem;

namespace {

// The layers from the bottom up. A folder may include and link its own layer and the layers its
// row names; a new top-level folder gets a row here before it builds.
const TLayerTable Layers = {
    {"allocator", {"allocator"}, {}},
    {"core", {"core", "undo"}, {}},
    {"common", {"common"}, {}},
    {"platform", {"platform"}, {"core"}},
    {"settings", {"settings"}, {"core", "common", "platform"}},
    {"pictures", {"pictures"}, {"core"}},
    {"recovery", {"recovery"}, {"core", "platform"}},
    {"spelling", {"spelling"}, {"core", "platform"}},
    {"lock", {"lock"}, {"core"}},
    {"interchange", {"interchange"}, {"core", "common"}},
    {"widgets", {"widgets"}, {"core", "platform", "settings"}},
    {"associations", {"associations"}, {"core", "common", "platform", "widgets"}},
    {"printing", {"printing"}, {"core", "platform", "settings", "widgets"}},
    {"options", {"options"}, {"core", "common", "platform", "settings", "widgets"}},
    {"ui",
     {"ui"},
     {"allocator", "core", "common", "platform", "settings", "pictures", "recovery", "spelling",
      "lock", "interchange", "widgets", "associations", "printing", "options"}},
    {"tray", {"tray"}, {"core", "common", "platform"}},
    {"tools",
     {"tools"},
     {"allocator", "core", "common", "platform", "settings", "lock", "interchange", "widgets",
      "printing"}},
    {"tests",
     {"tests", "bench"},
     {"allocator", "core", "common", "platform", "settings", "pictures", "recovery", "spelling",
      "lock", "interchange", "widgets", "associations", "printing", "options", "ui", "tray", "tools"}},
};

// Top-level folders with a CMakeLists.txt but no sources of their own.
const std::vector<std::string> FoldersWithoutSources = {"install"};

std::string Lines(const std::vector<std::string>& faults) {
  std::ostringstream out;
  for (const std::string& fault : faults) out << "\n  " << fault;
  return out.str();
}

TEST(Layers, TableRunsOneWay) {
  EXPECT_TRUE(TableFaults(Layers).empty()) << Lines(TableFaults(Layers));

  // The table check itself: a circle and a row that names no layer are both faults.
  const TLayerTable circle = {{"a", {"a"}, {"b"}}, {"b", {"b"}, {"c"}}, {"c", {"c"}, {"a"}},
                              {"d", {"d"}, {"a", "nowhere"}}};
  const std::vector<std::string> faults = TableFaults(circle);
  EXPECT_EQ(faults, (std::vector<std::string>{"d uses nowhere, which has no row",
                                              "a stands in a circle", "b stands in a circle",
                                              "c stands in a circle", "d stands in a circle"}));
}

TEST(Layers, EveryFolderThatBuildsHasARow) {
  for (const fs::directory_entry& entry : fs::directory_iterator(ZABO_SOURCE_DIR)) {
    const std::string folder = entry.path().filename().string();
    if (!entry.is_directory() || !fs::exists(entry.path() / "CMakeLists.txt")) continue;
    if (std::find(FoldersWithoutSources.begin(), FoldersWithoutSources.end(), folder) !=
        FoldersWithoutSources.end())
      continue;
    EXPECT_NE(LayerOfFolder(Layers, folder), nullptr) << folder << "/ has no row in the layer table";
  }
}

TEST(Layers, IncludesPointDown) {
  const std::vector<std::string> faults = UpwardIncludes(ZABO_SOURCE_DIR, Layers);
  EXPECT_TRUE(faults.empty()) << "upward includes:" << Lines(faults);
}

TEST(Layers, LinksPointDown) {
  std::ifstream links(ZABO_LAYER_LINKS);
  ASSERT_TRUE(links) << ZABO_LAYER_LINKS;
  std::stringstream text;
  text << links.rdbuf();
  // The build's own list, which names at least the core library (every build has it).
  ASSERT_NE(text.str().find("core zabo_core"), std::string::npos) << text.str();
  const std::vector<std::string> faults = UpwardLinks(text, Layers);
  EXPECT_TRUE(faults.empty()) << "upward links:" << Lines(faults);
}

struct TIncludeCase {
  const char* From;
  const char* Line;
  const char* Folder;  // the folder the line names; "" for none of the tree
};

TEST(Layers, IncludeLinesNameTheirFolder) {
  const TIncludeCase cases[] = {
      {"ui", R"(#include "core/AppDocument.h")", "core"},
      {"ui", R"(  #  include <widgets/Tahoma.h>)", "widgets"},
      {"ui", R"(#include "EditorPane.h")", "ui"},
      {"core", R"(#include "../undo/Transaction.h")", "undo"},
      {"printing", R"(#include "../../outside.h")", ""},
      {"ui", R"(#include <QString>)", ""},
      {"tools", R"(#include <nlohmann/json.hpp>)", ""},
      {"tests", R"(#include "support/TempFiles.h")", ""},
      {"ui", R"(// #include "options/OptionsForm.h" is gone)", ""},
      {"ui", R"(int include = 1;)", ""},
  };
  for (const TIncludeCase& c : cases)
    EXPECT_EQ(IncludedFolder(Layers, c.From, c.Line), c.Folder) << c.From << ": " << c.Line;
}

// The check on a small tree with the upward includes planted in it.
TEST(Layers, PlantedUpwardIncludesAreFound) {
  TTempDir root;
  for (const char* folder : {"core", "undo", "widgets", "printing", "ui"})
    fs::create_directory(root.Root() / folder);
  WriteBytes(root.Path("core/Doc.h"), "#pragma once\n#include \"../undo/Step.h\"\n");
  WriteBytes(root.Path("undo/Step.h"), "#include \"core/Doc.h\"\n");
  WriteBytes(root.Path("widgets/Look.cpp"),
             "#include \"Look.h\"\n#include \"core/Doc.h\"\n\n#include \"printing/Print.h\"\n");
  WriteBytes(root.Path("printing/Print.cpp"), "#include <ui/Window.h>\n#include \"widgets/Look.h\"\n");
  WriteBytes(root.Path("printing/notes.txt"), "#include \"ui/Window.h\"\n");
  WriteBytes(root.Path("ui/Window.cpp"), "#include \"printing/Print.h\"\n#include \"core/Doc.h\"\n");

  EXPECT_EQ(UpwardIncludes(root.Root(), Layers),
            (std::vector<std::string>{
                "widgets/Look.cpp:4: includes printing/ (layer widgets may not use layer printing)",
                "printing/Print.cpp:1: includes ui/ (layer printing may not use layer ui)",
            }));
}

TEST(Layers, PlantedUpwardLinksAreFound) {
  std::istringstream links(
      "core zabo_core \n"
      "widgets zabo_widgets zabo_core;Qt6::Widgets\n"
      "printing zabo_printing zabo_widgets;zabo_ui;::@(0x1234);Qt6::PrintSupport\n"
      "ui zabo_ui zabo_printing;zabo_widgets\n"
      "ui zabo zabo_ui\n"
      "tools zabo-doc zabo_printing;zabo\n");
  EXPECT_EQ(UpwardLinks(links, Layers),
            (std::vector<std::string>{
                "zabo_printing: links zabo_ui (layer printing may not use layer ui)",
                "zabo-doc: links zabo (layer tools may not use layer ui)",
            }));
}

}  // namespace
