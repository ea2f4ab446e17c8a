// A shown main window for the widget benchmarks, with its own settings folder, declining every
// question but a locked notebook's password, which it gives once without a dialog.
#pragma once

#include <QApplication>
#include <memory>
#include <string>

#include "../../tests/support/TempFiles.h"
#include "../LockedNotebook.h"
#include "associations/FACheckForm.h"
#include "core/Services.h"
#include "platform/Registry.h"
#include "ui/AppMainForm.h"
#include "ui/PageTree.h"
#include "ui/PageTreeModel.h"
#include "ui/PasswordDialog.h"

class TBenchPasswordPrompts : public IPasswordPrompts {
 public:
  std::optional<TSecret> Password(const std::string& name, bool again) override {
    return FSource.Password(name, again);
  }
  std::optional<TSecret> NewPassword(const std::string&, bool) override { return std::nullopt; }

 private:
  TBenchPassword FSource;
};

struct TBenchWindow {
  TTempDir Config;
  TRegistry Registry{Config.Path("registry.reg")};
  TFixedPrompts Prompts{TMsgResult::No};
  TMemoryClipboard Clipboard;
  TManualTicks Ticks;
  TBenchPasswordPrompts Passwords;
  std::unique_ptr<TMainForm> Form;

  TBenchWindow() {
    qputenv("ZABO_CONFIG_HOME", QByteArray::fromStdString(Config.Root().string()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Config.Path("data")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Config.Path("config")));
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(Config.Path("state")));
    TMainFormContext context;
    context.Registry = &Registry;
    context.Prompts = &Prompts;
    context.Clipboard = &Clipboard;
    context.Ticks = &Ticks;
    context.Passwords = &Passwords;
    context.RunCheckDialog = [](TCheckForm&) { return false; };
    Form = std::make_unique<TMainForm>(context);
    Form->show();
    QApplication::processEvents();
  }
  // The open path of the recent-files menu, then whatever the event loop still owes the
  // window (the tree's layout and paint) before it answers the user again.
  void Open(const std::string& path) {
    Form->PFormSettingsMRUClick(path);
    QApplication::processEvents();
  }
  void New() {
    Form->FileNew();
    QApplication::processEvents();
  }
  int TreeItems() const { return Form->Tree()->PageTree->Model()->GroupCount(); }
};
