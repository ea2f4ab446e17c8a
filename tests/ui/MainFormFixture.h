// A main window with its own config folder, scripted questions and file dialogs, an in-memory
// clipboard and a shell that only records, plus helpers that read the tree and the model back
// as text so the two can be compared.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>
#include <concepts>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/AppDocument.h"
#include "platform/QtServices.h"
#include "platform/QtText.h"
#include "platform/Registry.h"
#include "settings/FormSettings.h"
#include "settings/SettingsStore.h"
#include "support/TempFiles.h"
#include "ui/AppMainForm.h"
#include "ui/EditorPane.h"
#include "ui/FileDialogs.h"
#include "ui/PageTree.h"
#include "undo/UndoTestSupport.h"

// A case of a parameterised test prints as its name in test lists and failure messages, not as
// the bytes of its structure.
template <class Case>
requires requires(const Case& c) {
  { c.Name } -> std::convertible_to<const char*>;
}
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.Name;
}

// How many of the questions asked were error messages.
inline std::size_t ErrorsShown(const TScriptedPrompts& prompts) {
  std::size_t n = 0;
  for (const TScriptedPrompts::TQuestion& q : prompts.Asked) n += q.Icon == TMsgIcon::Error;
  return n;
}

// Each dialog takes the next scripted answer: a path, or nothing for Cancel.
class TScriptedFileDialogs : public IFileDialogs {
 public:
  std::optional<TFileDialogChoice> OpenFile(const TFileDialogRequest& request) override {
    OpenRequests.push_back(request);
    return Next(OpenAnswers);
  }
  std::optional<TFileDialogChoice> SaveFile(const TFileDialogRequest& request) override {
    SaveRequests.push_back(request);
    return Next(SaveAnswers);
  }
  std::deque<std::optional<std::string>> OpenAnswers, SaveAnswers;
  std::vector<TFileDialogRequest> OpenRequests, SaveRequests;

 private:
  static std::optional<TFileDialogChoice> Next(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    if (!answer) return std::nullopt;
    return TFileDialogChoice{QString::fromStdString(*answer), 1};
  }
};

class TRecordingShell : public IShell {
 public:
  bool OpenUrl(const std::string& url) override {
    Urls.push_back(url);
    return true;
  }
  bool OpenFile(const std::string& path) override {
    Files.push_back(path);
    return true;
  }
  std::vector<std::string> Urls, Files;
};

class MainFormTest : public ::testing::Test {
 protected:
  static constexpr const char* FormKey = "Software\\Vantorel\\Zabo\\1.90\\MainForm";

  MainFormTest() {
    qputenv("ZABO_CONFIG_HOME", QByteArray::fromStdString(Dir.Root().string()));
    Registry = std::make_unique<TRegistry>(Dir.Path("registry.reg"));
  }
  ~MainFormTest() override { Form.reset(); }

  // Values the window finds in its store when it is created.
  void Preset(const std::function<void(SettingsStore&)>& change) {
    auto store = CreateMainFormStore(*Registry);
    store->LoadSettings();
    change(*store);
    store->SaveSettings();
  }

  TMainForm& Create(QStringList arguments = {}) {
    TMainFormContext context;
    context.Registry = Registry.get();
    context.Prompts = &Prompts;
    context.Clipboard = &Clipboard;
    context.Ticks = &Ticks;
    context.FileDialogs = &Dialogs;
    context.Shell = &Shell;
    context.Arguments = std::move(arguments);
    Form = std::make_unique<TMainForm>(context);
    return *Form;
  }

  // The window goes away (writing its settings) and a new one starts on the same folder.
  TMainForm& Restart(QStringList arguments = {}) {
    Form.reset();
    Registry = std::make_unique<TRegistry>(Dir.Path("registry.reg"));
    return Create(std::move(arguments));
  }

  TAppDocument& Doc() { return *Form->Document(); }
  TPageTree& Tree() { return *Form->Tree(); }
  QTreeWidget& TreeWidget() { return *Form->Tree()->PageTree; }

  // A document saved without any window hearing it: groups named as given, each with the pages
  // listed after a colon ("Work:a,b").
  std::string WriteDocument(const std::string& name, const std::vector<std::string>& groups) {
    std::string path = Dir.Path(name);
    IDocumentListener* savedDocument = DefaultDocumentListener;
    IZBDPageListener* savedPage = DefaultPageListener;
    IZBDPagesListener* savedPages = DefaultPagesListener;
    IZBDGroupListener* savedGroup = DefaultGroupListener;
    IZBDGroupsListener* savedGroups = DefaultGroupsListener;
    DefaultDocumentListener = nullptr;
    DefaultPageListener = nullptr;
    DefaultPagesListener = nullptr;
    DefaultGroupListener = nullptr;
    DefaultGroupsListener = nullptr;
    {
      TAppDocument document;
      for (const std::string& line : groups) {
        auto group = std::make_unique<TZBDGroup>();
        std::string::size_type colon = line.find(':');
        group->SetName(line.substr(0, colon));
        if (colon != std::string::npos) {
          std::stringstream pages(line.substr(colon + 1));
          std::string page;
          while (std::getline(pages, page, ',')) {
            auto item = std::make_unique<TZBDPage>();
            item->SetName(page);
            group->Pages().Add(std::move(item));
          }
        }
        document.Groups().Add(std::move(group));
      }
      document.SetActive(0, -1);
      document.SetFileName(path);
      document.SaveDocument();
    }
    DefaultDocumentListener = savedDocument;
    DefaultPageListener = savedPage;
    DefaultPagesListener = savedPages;
    DefaultGroupListener = savedGroup;
    DefaultGroupsListener = savedGroups;
    return path;
  }

  // The model as the tree should show it: one line per item, then the selection. A closed
  // group whose page items the tree has not made yet (never shown open) stands as one line
  // for all of its pages, with "+" when it has pages to offer behind its expand arrow.
  std::string ModelPicture() {
    std::ostringstream out;
    TZBDGroups& groups = Doc().Groups();
    for (std::int32_t g = 0; g < groups.Count(); ++g) {
      TZBDGroup* group = groups.Items(g);
      out << "G " << group->Name() << " img " << 2 * group->Tag() + (group->Expanded() ? 1 : 0)
          << (group->Expanded() ? " open" : " closed") << "\n";
      if (!group->Expanded() && !TPageTree::Populated(TreeWidget().topLevelItem(g))) {
        out << "  " << (group->Pages().Count() > 0 ? "+" : "-") << " pages not shown yet\n";
        continue;
      }
      for (std::int32_t p = 0; p < group->Pages().Count(); ++p)
        out << "  P " << group->Pages().Items(p)->Name() << " img 12\n";
    }
    out << "selected " << Doc().ActiveGroup() << "," << Doc().ActivePage() << "\n";
    return out.str();
  }

  // The tree read back in the same form; labels back in the model's encoding.
  std::string TreePicture() {
    std::ostringstream out;
    QTreeWidget& tree = TreeWidget();
    for (int g = 0; g < tree.topLevelItemCount(); ++g) {
      QTreeWidgetItem* group = tree.topLevelItem(g);
      out << "G " << ToModelText(group->text(0)) << " img " << ItemImage(group)
          << (group->isExpanded() ? " open" : " closed") << "\n";
      if (!TPageTree::Populated(group)) {
        bool arrow = group->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
        out << "  " << (arrow ? "+" : "-") << " pages not shown yet\n";
      }
      for (int p = 0; p < group->childCount(); ++p)
        out << "  P " << ToModelText(group->child(p)->text(0)) << " img "
            << ItemImage(group->child(p)) << "\n";
    }
    std::int32_t g = -1, p = -1;
    QTreeWidgetItem* current = tree.currentItem();
    if (current && current->isSelected()) TPageTree::ItemPosition(current, g, p);
    out << "selected " << g << "," << p << "\n";
    return out.str();
  }

  // Every group's and page's Node is the item at its own position.
  bool NodesMatch() {
    QTreeWidget& tree = TreeWidget();
    TZBDGroups& groups = Doc().Groups();
    if (tree.topLevelItemCount() != groups.Count()) return false;
    for (std::int32_t g = 0; g < groups.Count(); ++g) {
      TZBDGroup* group = groups.Items(g);
      QTreeWidgetItem* item = tree.topLevelItem(g);
      if (group->Node() != item) return false;
      // Pages of a group not shown yet have neither items nor links.
      bool shown = TPageTree::Populated(item);
      if (item->childCount() != (shown ? group->Pages().Count() : 0)) return false;
      for (std::int32_t p = 0; p < group->Pages().Count(); ++p)
        if (group->Pages().Items(p)->Node() != (shown ? item->child(p) : nullptr)) return false;
    }
    return true;
  }

  QTreeWidgetItem* ItemAt(int group, int page = -1) {
    QTreeWidgetItem* item = TreeWidget().topLevelItem(group);
    return page < 0 ? item : item->child(page);
  }

  // The names of one group's pages, joined by commas.
  std::string PageNames(int group) {
    std::string names;
    TZBDPages& pages = Doc().Groups().Items(group)->Pages();
    for (std::int32_t p = 0; p < pages.Count(); ++p)
      names += (p ? "," : "") + pages.Items(p)->Name();
    return names;
  }

  std::string GroupNames() {
    std::string names;
    for (std::int32_t g = 0; g < Doc().Groups().Count(); ++g)
      names += (g ? "," : "") + Doc().Groups().Items(g)->Name();
    return names;
  }

  TTempDir Dir;
  std::unique_ptr<TRegistry> Registry;
  TScriptedPrompts Prompts;
  TMemoryClipboard Clipboard;
  TManualTicks Ticks;
  TScriptedFileDialogs Dialogs;
  TRecordingShell Shell;
  std::unique_ptr<TMainForm> Form;
};
