// A main window with its own config folder, scripted questions and file dialogs, an in-memory
// clipboard and a shell that only records, plus helpers that read the tree and the model back
// as text so the two can be compared.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <concepts>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "associations/FACheckForm.h"
#include "core/AppDocument.h"
#include "platform/QtServices.h"
#include "platform/QtText.h"
#include "platform/Registry.h"
#include "settings/FormSettings.h"
#include "settings/SettingsStore.h"
#include "support/NoListeners.h"
#include "support/TempFiles.h"
#include "ui/AppMainForm.h"
#include "ui/EditorPane.h"
#include "ui/PageTree.h"
#include "ui/PageTreeModel.h"
#include "ui/PasswordDialog.h"
#include "ui/TrayLink.h"
#include "undo/UndoTestSupport.h"
#include "widgets/FileDialogs.h"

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
    std::optional<TFileDialogChoice> choice = Next(SaveAnswers);
    if (choice) choice->FilterIndex = SaveFilterIndex;
    return choice;
  }
  std::optional<QFont> ChooseFont(const QFont& initial) override {
    return NextChoice(FontAnswers);
  }
  std::optional<QColor> ChooseColor(const QColor& initial, QStringList& customColors) override {
    customColors = CustomColors;
    return NextChoice(ColorAnswers);
  }
  std::deque<std::optional<std::string>> OpenAnswers, SaveAnswers;
  std::vector<TFileDialogRequest> OpenRequests, SaveRequests;
  int SaveFilterIndex = 1;  // the type the user leaves the save dialog with
  std::deque<std::optional<QFont>> FontAnswers;
  std::deque<std::optional<QColor>> ColorAnswers;
  QStringList CustomColors;  // what the colour dialog leaves in its custom slots

 private:
  template <class T>
  static std::optional<T> NextChoice(std::deque<std::optional<T>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<T> answer = answers.front();
    answers.pop_front();
    return answer;
  }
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
    return !Refuse;
  }
  bool OpenFile(const std::string& path) override {
    Files.push_back(path);
    return !Refuse;
  }
  std::vector<std::string> Urls, Files;
  bool Refuse = false;  // a desktop with nothing registered to open them
};

class MainFormTest : public ::testing::Test {
 protected:
  static constexpr const char* FormKey = "Software\\Vantorel\\Zabo\\1.90\\MainForm";

  MainFormTest() {
    qputenv("ZABO_CONFIG_HOME", QByteArray::fromStdString(Dir.Root().string()));
    // File types registered by one test are not there for the next.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Dir.Path("xdg-data")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Dir.Path("xdg-config")));
    // Snapshots, and the orphans offered at start, are the test's own.
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(Dir.Path("xdg-state")));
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
    context.Passwords = Passwords;
    context.Shell = DesktopShell ? DesktopShell.get() : &Shell;
    context.TrayLink = TrayLink;
    context.Arguments = std::move(arguments);
    context.OpenFilesFolder = Dir.Path("open");
    context.DictionaryFolders = DictionaryFolders;
    context.RunCheckDialog = [this](TCheckForm& form) {
      ++CheckDialogsShown;
      return CheckDialogAnswer ? CheckDialogAnswer(form) : false;
    };
    Form = std::make_unique<TMainForm>(context);
    return *Form;
  }

  // The window goes away (writing its settings) and a new one starts on the same folder.
  TMainForm& Restart(QStringList arguments = {}) {
    Form.reset();
    Registry = std::make_unique<TRegistry>(Dir.Path("registry.reg"));
    return Create(std::move(arguments));
  }

  // No spell checking unless a test brings dictionaries: the desktop's are not the test's.
  std::vector<std::string> DictionaryFolders;

  // The association dialog never waits for a user: each showing is counted and answered here
  // (Cancel when unset).
  int CheckDialogsShown = 0;
  std::function<bool(TCheckForm&)> CheckDialogAnswer;

  // Runs `open`, which shows a modal dialog of type Dialog; the steps run on it while it shows,
  // then its OK or Storno button closes it. Another modal window is closed and fails the test.
  template <class Dialog>
  static void RunDialog(const std::function<void(Dialog&)>& steps, bool ok,
                        const std::function<void()>& open) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        if (QWidget* other = QApplication::activeModalWidget()) other->close();
        return;
      }
      ran = true;
      steps(*dialog);
      (ok ? dialog->OkBtn : dialog->CancelBtn)->click();
    });
    open();
    ASSERT_TRUE(ran) << "the dialog did not show";
  }

  TAppDocument& Doc() { return *Form->Document(); }
  TPageTree& Tree() { return *Form->Tree(); }
  TPageTreeWidget& TreeWidget() { return *Form->Tree()->PageTree; }
  TPageTreeModel& TreeModel() { return *Form->Tree()->PageTree->Model(); }

  // A document saved without any window hearing it: groups named as given, each with the pages
  // listed after a colon ("Work:a,b").
  std::string WriteDocument(const std::string& name, const std::vector<std::string>& groups) {
    std::string path = Dir.Path(name);
    {
      TNoListeners quiet;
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
    return path;
  }

  // The model as the tree should show it: one line per row, then the selection.
  std::string ModelPicture() {
    std::ostringstream out;
    TZBDGroups& groups = Doc().Groups();
    for (std::int32_t g = 0; g < groups.Count(); ++g) {
      TZBDGroup* group = groups.Items(g);
      out << "G " << group->Name() << " img " << 2 * group->Tag() + (group->Expanded() ? 1 : 0)
          << (group->Expanded() ? " open" : " closed") << "\n";
      for (std::int32_t p = 0; p < group->Pages().Count(); ++p)
        out << "  P " << group->Pages().Items(p)->Name() << " img 12\n";
    }
    out << "selected " << Doc().ActiveGroup() << "," << Doc().ActivePage() << "\n";
    return out.str();
  }

  // The tree read back through its view in the same form; labels back in the model's encoding.
  std::string TreePicture() {
    std::ostringstream out;
    TPageTreeWidget& tree = TreeWidget();
    QAbstractItemModel& model = *tree.model();
    for (int g = 0; g < model.rowCount(); ++g) {
      QModelIndex group = model.index(g, 0);
      out << "G " << ToModelText(group.data().toString()) << " img " << ItemImage(group)
          << (tree.isExpanded(group) ? " open" : " closed") << "\n";
      for (int p = 0; p < model.rowCount(group); ++p) {
        QModelIndex page = model.index(p, 0, group);
        out << "  P " << ToModelText(page.data().toString()) << " img " << ItemImage(page) << "\n";
      }
    }
    std::int32_t g = -1, p = -1;
    QModelIndex current = tree.currentIndex();
    if (current.isValid() && tree.selectionModel()->isSelected(current))
      TPageTree::ItemPosition(current, g, p);
    out << "selected " << g << "," << p << "\n";
    return out.str();
  }

  // The labels of the rows the model says the user sees (each group, its pages when it is
  // open), and of the rows the view lays out from the top, one per line.
  std::string ModelVisibleRows() {
    std::string rows;
    TZBDGroups& groups = Doc().Groups();
    for (std::int32_t g = 0; g < groups.Count(); ++g) {
      TZBDGroup* group = groups.Items(g);
      rows += group->Name() + "\n";
      if (group->Expanded())
        for (std::int32_t p = 0; p < group->Pages().Count(); ++p)
          rows += "  " + group->Pages().Items(p)->Name() + "\n";
    }
    return rows;
  }
  std::string ViewVisibleRows() {
    std::string rows;
    TPageTreeWidget& tree = TreeWidget();
    for (QModelIndex row = tree.model()->index(0, 0); row.isValid(); row = tree.indexBelow(row))
      rows += (row.parent().isValid() ? "  " : "") + ToModelText(row.data().toString()) + "\n";
    return rows;
  }

  // Every row holds the group or page at its own position, and each of them links back to
  // its group's row.
  bool NodesMatch() {
    TPageTreeModel& model = TreeModel();
    TZBDGroups& groups = Doc().Groups();
    if (model.GroupCount() != groups.Count()) return false;
    for (std::int32_t g = 0; g < groups.Count(); ++g) {
      TZBDGroup* group = groups.Items(g);
      QModelIndex row = model.index(g, 0);
      if (model.GroupAt(row) != group || group->Node() != model.GroupRow(g)) return false;
      if (model.rowCount(row) != group->Pages().Count()) return false;
      for (std::int32_t p = 0; p < group->Pages().Count(); ++p) {
        TZBDPage* page = group->Pages().Items(p);
        if (model.PageAt(model.index(p, 0, row)) != page || page->Node() != model.GroupRow(g))
          return false;
      }
    }
    return true;
  }

  QModelIndex ItemAt(int group, int page = -1) {
    QModelIndex item = TreeModel().index(group, 0);
    return page < 0 ? item : TreeModel().index(page, 0, item);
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
  std::unique_ptr<IShell> DesktopShell;  // set: the window hands addresses to it instead
  ITrayLink* TrayLink = nullptr;
  IPasswordPrompts* Passwords = nullptr;  // set: the window's password questions go to it
  std::unique_ptr<TMainForm> Form;
};
