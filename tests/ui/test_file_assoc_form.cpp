// The window and its file types: the test while it is created, the Settings menu entry, and
// failures shown in the window's message box.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QTreeWidget>

#include "MainFormFixture.h"
#include "associations/FileAssociations.h"

namespace {

// The dialog's answer: tick the type or not, switch the test at start on or off, press OK.
std::function<bool(TCheckForm&)> Answer(bool tick, bool testOnStart, int* panelTop = nullptr) {
  return [=](TCheckForm& form) {
    if (panelTop) *panelTop = form.ContainerPanel->y();
    form.AssocView->topLevelItem(0)->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
    form.TestAssocCheck->setChecked(testOnStart);
    return true;
  };
}

}  // namespace

TEST_F(MainFormTest, FileTypesAreTestedWhileTheWindowIsCreated) {
  struct TCase {
    const char* Name;
    bool CheckOnStart;
    QStringList Arguments;
    int Shown;
  } cases[] = {
      {"first start", true, {}, 1},
      {"test switched off", false, {}, 0},
      {"only ZaboTray's options", true, {"-zabotrayoptions"}, 1},
  };
  for (const TCase& c : cases) {
    Form.reset();
    Preset([&](SettingsStore& s) {
      s.SetPropertyValue("FileAssociations.CheckOnAppStart", c.CheckOnStart);
    });
    CheckDialogsShown = 0;
    int panelTop = -1;
    CheckDialogAnswer = [&](TCheckForm& form) {
      panelTop = form.ContainerPanel->y();
      // Before the window's own set-up: it has no document yet and is not shown.
      auto* window = qobject_cast<TMainForm*>(form.parentWidget());
      EXPECT_TRUE(window && !window->Document() && !window->isVisible()) << c.Name;
      return false;
    };
    Restart(c.Arguments);
    EXPECT_EQ(CheckDialogsShown, c.Shown) << c.Name;
    if (c.Shown) {
      EXPECT_EQ(panelTop, 48) << c.Name << ": the first text belongs to the test";
    }
  }
}

TEST_F(MainFormTest, SettingsMenuOpensTheDialogAndItsAnswerLasts) {
  Create();
  ASSERT_EQ(CheckDialogsShown, 1);
  EXPECT_EQ(Form->FileAssocItem->text(), "&Asociace souborů...");
  EXPECT_TRUE(Form->FileAssocItem->isEnabled());

  // Not ticked, and no test at start: the next start asks nothing.
  int panelTop = -1;
  CheckDialogAnswer = Answer(false, false, &panelTop);
  Form->FileAssocItem->trigger();
  EXPECT_EQ(CheckDialogsShown, 2);
  EXPECT_EQ(panelTop, 0) << "the menu command shows the dialog without its first text";
  Restart();
  EXPECT_EQ(CheckDialogsShown, 2);

  // Ticked, with the test back on: the type is in place, so the next start asks nothing either.
  CheckDialogAnswer = Answer(true, true);
  Form->FileAssocItem->trigger();
  const TAssociation& type = Form->FileAssociations().Associations().front();
  EXPECT_TRUE(Form->FileAssociations().IsAssociated(type));
  EXPECT_TRUE(Form->FileAssociations().CheckOnAppStart());
  Restart();
  EXPECT_EQ(CheckDialogsShown, 3);
  EXPECT_TRUE(Form->FileAssociations().CheckOnAppStart());
  EXPECT_EQ(ErrorsShown(Prompts), 0u);
}

TEST_F(MainFormTest, RegistrationThatCannotBeRememberedIsShownInAMessageBox) {
  WriteBytes(Dir.Path("blocker"), "a file where a folder should be");
  Registry = std::make_unique<TRegistry>(Dir.Path("blocker/registry.reg"));
  Create();
  CheckDialogAnswer = Answer(true, true);
  Form->FileAssocItem->trigger();
  EXPECT_EQ(ErrorsShown(Prompts), 1u);
}
