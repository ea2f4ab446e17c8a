// Files and links dragged from other programs onto the main window. Every drag goes through the
// window as the desktop delivers it: the window picks the part under the pointer, so a drop on the
// tree, the title or the status bar meets whatever those parts do with drags themselves.
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include "MainFormFixture.h"
#include "core/Cp1250.h"
#include "options/OptionsForm.h"
#include "ui/DragDrop.h"
#include "ui/EditorAdapter.h"
#include "ui/TopPanel.h"

namespace {

constexpr Qt::DropActions AllActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

QByteArray Utf16(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) +
         QByteArray(2, '\0');
}

std::unique_ptr<QMimeData> Files(const std::vector<std::string>& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
  data->setUrls(urls);
  return data;
}

std::unique_ptr<QMimeData> Offer(const QString& format, const QByteArray& bytes) {
  auto data = std::make_unique<QMimeData>();
  data->setData(format, bytes);
  return data;
}

}  // namespace

class DragDropTest : public MainFormTest {
 protected:
  struct TAnswer {
    bool Accepted = false;
    Qt::DropAction Action = Qt::IgnoreAction;
  };

  TMainForm& Shown(QStringList arguments = {}) {
    Create(std::move(arguments));
    Form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    return *Form;
  }

  // Enters the window of `part` (the main window or a dialog) over it at `at` (its middle when
  // not given) and moves there once.
  TAnswer DragOver(QWidget* part, const QMimeData& data, std::optional<QPoint> at = {},
                   Qt::DropActions actions = AllActions) {
    QWidget* window = part->window();
    const QPointF point = part->mapTo(window, at.value_or(part->rect().center()));
    QDragEnterEvent enter(point.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &enter);
    QDragMoveEvent move(point.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &move);
    return {move.isAccepted(), move.dropAction()};
  }

  // Drags over `part` and drops there; the events posted by the drop run before it returns.
  TAnswer Drop(QWidget* part, const QMimeData& data, std::optional<QPoint> at = {},
               Qt::DropActions actions = AllActions) {
    DragOver(part, data, at, actions);
    QWidget* window = part->window();
    const QPointF point = part->mapTo(window, at.value_or(part->rect().center()));
    QDropEvent drop(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &drop);
    QCoreApplication::processEvents();
    return {drop.isAccepted(), drop.dropAction()};
  }

  void Leave() {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(Form->windowHandle(), &leave);
  }

  QWidget* Editor() { return Form->PageText->viewport(); }

  // The point of the editor's viewport where the caret stands before model offset `offset`.
  QPoint EditorPoint(std::int32_t offset) {
    QTextCursor cursor(Form->PageText->document());
    cursor.setPosition(Form->Editor().ModelToControl(offset));
    return Form->PageText->cursorRect(cursor).center();
  }

  TZBDPage& ActivePage() {
    TZBDPage* page = Doc().ActivePageObject();
    if (!page) throw std::logic_error("no page is active");
    return *page;
  }

  // A shown window on a notebook of one page, active, holding `text`.
  TZBDPage& ShownOnPage(const std::string& text) {
    Shown({QString::fromStdString(WriteDocument("links.zbd", {"G:p"}))});
    Doc().SetActive(0, 0);
    ActivePage().SetText(text);
    return ActivePage();
  }
};

// ---- Files ----

struct TFileDropCase {
  const char* Name;
  QWidget* (*Part)(TMainForm&);
  int Files;
};

class FileDropTest : public DragDropTest, public testing::WithParamInterface<TFileDropCase> {};

TEST_P(FileDropTest, TheFirstFileOpensByTheOpenSteps) {
  std::vector<std::string> files{WriteDocument("first.zbd", {"First:a,b"}),
                                 WriteDocument("second.zbd", {"Second"}),
                                 WriteDocument("third.zbd", {"Third"})};
  files.resize(GetParam().Files);
  Shown();
  auto data = Files(files);
  TAnswer answer = Drop(GetParam().Part(*Form), *data);
  EXPECT_TRUE(answer.Accepted);
  // The file manager copies, never moves: its file stays where it was.
  EXPECT_EQ(answer.Action, Qt::CopyAction);
  EXPECT_EQ(GroupNames(), "First");
  EXPECT_EQ(Doc().FileName(), files[0]);
  EXPECT_EQ(Form->windowTitle(), "first - Zabo");
  EXPECT_EQ(Form->Settings().RecentFiles(), std::vector<std::string>{files[0]});
  EXPECT_FALSE(Doc().Modified());
  EXPECT_TRUE(Doc().HasFile());
  EXPECT_EQ(QApplication::focusWidget(), Form->PageText);
  for (const char* dialog : {"OpenDlg.InitialDir", "SaveDlg.InitialDir"})
    EXPECT_EQ(SettingToString(Form->Settings().PropertyValue(dialog)), Dir.Root().string())
        << dialog;
  EXPECT_TRUE(Prompts.Asked.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Parts, FileDropTest,
    testing::Values(
        TFileDropCase{"OneOnTheTree",
                      [](TMainForm& f) -> QWidget* { return f.Tree()->PageTree->viewport(); }, 1},
        TFileDropCase{"ThreeOnTheTitle", [](TMainForm& f) -> QWidget* { return f.PageTitle; }, 3},
        TFileDropCase{"ThreeOnTheTopPanel", [](TMainForm& f) -> QWidget* { return f.TopPanel; }, 3},
        TFileDropCase{"OneOnTheStatusBar", [](TMainForm& f) -> QWidget* { return f.statusBar(); },
                      1}),
    [](const testing::TestParamInfo<TFileDropCase>& info) { return info.param.Name; });

TEST_F(DragDropTest, AModifiedDocumentAsksByItsShortNameAndCancelKeepsEverything) {
  std::string ideas = WriteDocument("ideas.zbd", {"Ideas:x"});
  std::string other = WriteDocument("other.zbd", {"Other"});
  Shown({QString::fromStdString(ideas)});
  Doc().SetActive(0, 0);
  Form->InsertDroppedLink("changed");
  ASSERT_TRUE(Doc().Modified());
  std::vector<std::string> recent = Form->Settings().RecentFiles();
  Prompts.Answers = {TMsgResult::Cancel};
  auto data = Files({other});
  Drop(Form->TopPanel, *data);
  EXPECT_EQ(Prompts.Texts(), std::vector<std::string>{"Uložit změny v souboru \"ideas\"?"});
  EXPECT_EQ(GroupNames(), "Ideas");
  EXPECT_EQ(Doc().FileName(), ideas);
  EXPECT_TRUE(Doc().Modified());
  EXPECT_EQ(ActivePage().Text(), "changed");
  EXPECT_EQ(Form->Settings().RecentFiles(), recent);

  // No: the changes go and the dropped file comes.
  Prompts.Answers = {TMsgResult::No};
  Drop(Form->TopPanel, *data);
  EXPECT_EQ(GroupNames(), "Other");
  EXPECT_EQ(ReadBytes(ideas).find("changed"), std::string::npos);
}

TEST_F(DragDropTest, ATextFileOpensThroughThePlainTextReader) {
  std::string notes = WriteDocument("notes.txt", {"Plain:one,two"});
  ASSERT_EQ(ReadBytes(notes).rfind("KVFF", 0), std::string::npos);
  Shown();
  auto data = Files({notes});
  Drop(Form->statusBar(), *data);
  EXPECT_EQ(GroupNames(), "Plain");
  EXPECT_EQ(PageNames(0), "one,two");
  EXPECT_EQ(Form->windowTitle(), "notes - Zabo");
}

TEST_F(DragDropTest, AFileThatIsNoDocumentIsReportedAndStillEntersTheRecentFiles) {
  std::string picture = Dir.Path("picture.png");
  WriteBytes(picture, "\x89PNG not a notebook");
  Shown();
  auto data = Files({picture});
  Drop(Form->Tree()->PageTree->viewport(), *data);
  ASSERT_EQ(ErrorsShown(Prompts), 1u);
  EXPECT_FALSE(Prompts.Asked[0].Text.empty());
  EXPECT_EQ(Form->Settings().RecentFile(0), picture);
  // The title names the file that failed, as after any failed open; Save cannot write over it.
  EXPECT_EQ(Form->windowTitle().toStdString(), "picture - Zabo");
  EXPECT_FALSE(Doc().HasFile());
}

TEST_F(DragDropTest, WhatTheWindowRefuses) {
  std::string file = WriteDocument("a.zbd", {"A"});
  Shown();
  std::string before = ModelPicture();
  auto link = Offer("text/uri-list", "http://example.com/\r\n");
  auto files = Files({file});
  struct {
    const char* Name;
    QWidget* Part;
    const QMimeData* Data;
    Qt::DropActions Actions;
  } cases[] = {
      {"a file on the editor", Editor(), files.get(), AllActions},
      {"a link on the tree", Form->Tree()->PageTree->viewport(), link.get(), AllActions},
      {"a file the source only lets move", Form->TopPanel, files.get(), Qt::MoveAction},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_FALSE(DragOver(c.Part, *c.Data, {}, c.Actions).Accepted);
    Leave();
    EXPECT_FALSE(Drop(c.Part, *c.Data, {}, c.Actions).Accepted);
    EXPECT_EQ(ModelPicture(), before);
    EXPECT_EQ(Doc().FileName(), UntitledFileName);
  }
}

TEST_F(DragDropTest, FilesAndLinksStillDropAfterTheAlwaysOnTopSwitch) {
  std::string file = WriteDocument("top.zbd", {"Top:p"});
  Shown();
  Form->AlwaysOnTopItem->trigger();
  Form->AlwaysOnTopItem->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  auto files = Files({file});
  Drop(Form->Tree()->PageTree->viewport(), *files);
  ASSERT_EQ(GroupNames(), "Top");
  Doc().SetActive(0, 0);
  auto link = Offer("text/uri-list", "https://example.com/\r\n");
  EXPECT_TRUE(Drop(Editor(), *link).Accepted);
  EXPECT_EQ(ActivePage().Text(), "https://example.com/");
}

// A dialog over the window keeps what is dropped on it: the options dialog's picture box takes
// the file's name as text, a message box takes nothing, and the document behind stays.
TEST_F(DragDropTest, FilesDroppedOnADialogAreTheDialogsOwn) {
  const std::string file = WriteDocument("other.zbd", {"Other"});
  Shown();
  const std::string before = ModelPicture();
  // As file managers offer them: the file, and its path as text.
  auto data = Files({file});
  data->setText(QString::fromStdString(file));
  auto nothingOpened = [&] {
    QCoreApplication::processEvents();
    EXPECT_EQ(ModelPicture(), before);
    EXPECT_EQ(Doc().FileName(), UntitledFileName);
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("(beze jména) - Zabo"));
  };
  RunDialog<TOptionsForm>(
      [&](TOptionsForm& d) {
        d.PageList->setCurrentRow(TOptionsForm::PanelPage);
        d.BitmapRadio->click();
        d.BitmapFileNameEdit->clear();
        EXPECT_TRUE(Drop(d.BitmapFileNameEdit, *data).Accepted);
        EXPECT_EQ(d.BitmapFileNameEdit->text().toStdString(), file);
        nothingOpened();
      },
      false, [this] { Form->Options(); });
  nothingOpened();

  QMessageBox box(QMessageBox::Question, "Zabo", "?", QMessageBox::Yes | QMessageBox::No,
                  Form.get());
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  EXPECT_FALSE(Drop(&box, *data).Accepted);
  nothingOpened();
}

// ---- Links ----

struct TLinkCase {
  const char* Name;
  const char* Format;
  QByteArray Bytes;
  std::string Inserted;  // code page 1250
};

class LinkDropTest : public DragDropTest, public testing::WithParamInterface<TLinkCase> {};

TEST_P(LinkDropTest, TheLinkIsInsertedAtTheDropPoint) {
  ShownOnPage("line one\r\nline two");
  auto data = Offer(GetParam().Format, GetParam().Bytes);
  TAnswer answer = Drop(Editor(), *data, EditorPoint(10));
  EXPECT_TRUE(answer.Accepted);
  EXPECT_EQ(answer.Action, Qt::LinkAction);
  EXPECT_EQ(ActivePage().Text(), "line one\r\n" + GetParam().Inserted + "line two");
  EXPECT_EQ(ActivePage().SelStart(), 10 + static_cast<std::int32_t>(GetParam().Inserted.size()));
  EXPECT_EQ(Form->Editor().Text(), ActivePage().Text());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, LinkDropTest,
    testing::Values(TLinkCase{"WindowsUtf16", "UniformResourceLocator",
                              Utf16("http://example.com/a"), "http://example.com/a"},
                    TLinkCase{"WindowsEightBit", "UniformResourceLocator",
                              QByteArray("http://example.com/b\0junk", 25), "http://example.com/b"},
                    TLinkCase{"WindowsLineBreakEndsIt", "UniformResourceLocator",
                              Utf16("http://example.com/c\r\nsecond line"), "http://example.com/c"},
                    TLinkCase{"CzechAndForeignLetters", "UniformResourceLocator",
                              Utf16(QString::fromUtf8("http://example.com/čaj日")),
                              "http://example.com/\xE8"
                              "aj?"},
                    TLinkCase{"Mozilla", "text/x-moz-url",
                              Utf16("https://example.org/x\nThe title"), "https://example.org/x"},
                    TLinkCase{"Netscape", "_NETSCAPE_URL", "http://n.example/\nTitle",
                              "http://n.example/"},
                    TLinkCase{"UriList", "text/uri-list",
                              "# from a browser\r\nftp://f.example/x\r\n", "ftp://f.example/x"},
                    TLinkCase{"PlainMail", "text/plain", "mailto:someone@example.cz",
                              "mailto:someone@example.cz"},
                    TLinkCase{"PlainWithLineBreak", "text/plain", "  HTTPS://Example.com/Y\r\n",
                              "HTTPS://Example.com/Y"}),
    [](const testing::TestParamInfo<TLinkCase>& info) { return info.param.Name; });

struct TShortcutCase {
  const char* Name;
  const char* FileName;
  std::string Contents;
  std::string Inserted;  // empty: accepted while dragging, nothing at the drop
};

class ShortcutDropTest : public DragDropTest, public testing::WithParamInterface<TShortcutCase> {};

TEST_P(ShortcutDropTest, AShortcutFileGivesItsAddress) {
  ShownOnPage("");
  std::string shortcut = Dir.Path(GetParam().FileName);
  WriteBytes(shortcut, GetParam().Contents);
  auto data = Files({shortcut});
  EXPECT_TRUE(DragOver(Editor(), *data).Accepted);
  Leave();
  EXPECT_TRUE(Drop(Editor(), *data).Accepted);
  EXPECT_EQ(ActivePage().Text(), GetParam().Inserted);
  EXPECT_EQ(Doc().Modified(), !GetParam().Inserted.empty());
  // A shortcut is a link here, not a document to open.
  EXPECT_EQ(GroupNames(), "G");
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShortcutDropTest,
    testing::Values(
        TShortcutCase{"InternetShortcutInCapitals", "Home.URL",
                      "[InternetShortcut]\r\nURL=http://home.example/\r\nIconIndex=0\r\n",
                      "http://home.example/"},
        TShortcutCase{"BaseAddressPassedOver", "page.url",
                      "[DEFAULT]\r\nBASEURL=http://base.example/\r\n[InternetShortcut]\r\n"
                      "URL=http://page.example/\r\n",
                      "http://page.example/"},
        TShortcutCase{"DesktopLink", "site.desktop",
                      "[Desktop Entry]\nName=Site\nType=Link\nURL=https://site.example/\n"
                      "Icon=text-html\n",
                      "https://site.example/"},
        TShortcutCase{"PlainTextNamedAsShortcut", "notes.url", "just some notes\r\n", ""},
        TShortcutCase{"DesktopApplication", "app.desktop",
                      "[Desktop Entry]\nType=Application\nExec=true\nURL=http://x.example/\n", ""},
        TShortcutCase{"LinkKeyOutsideTheEntry", "other.desktop",
                      "[Desktop Entry]\nType=Link\n[Other]\nURL=http://x.example/\n", ""}),
    [](const testing::TestParamInfo<TShortcutCase>& info) { return info.param.Name; });

TEST_F(DragDropTest, TheEditorRefusesWhatIsNoLink) {
  ShownOnPage("");
  std::string plain = Dir.Path("plain.txt");
  WriteBytes(plain, "URL=http://x.example/\r\n");
  auto file = Files({plain});
  auto sentence = Offer("text/plain", "see http://x.example/ for more");
  auto fileUrl = Offer("text/plain", "file:///etc/passwd");
  auto html = Offer("text/html", "<a href=\"http://x.example/\">x</a>");
  for (const QMimeData* data : {file.get(), sentence.get(), fileUrl.get(), html.get()}) {
    SCOPED_TRACE(data->formats().join(",").toStdString());
    EXPECT_FALSE(DragOver(Editor(), *data).Accepted);
    Leave();
    EXPECT_FALSE(Drop(Editor(), *data).Accepted);
  }
  EXPECT_EQ(ActivePage().Text(), "");
  EXPECT_FALSE(Doc().Modified());
}

TEST_F(DragDropTest, TheCaretFollowsThePointerAndStaysWhenTheDragLeaves) {
  ShownOnPage("line one\r\nline two");
  auto data = Offer("text/uri-list", "http://example.com/\r\n");
  EXPECT_TRUE(DragOver(Editor(), *data, EditorPoint(4)).Accepted);
  EXPECT_EQ(ActivePage().SelStart(), 4);
  EXPECT_TRUE(DragOver(Editor(), *data, EditorPoint(15)).Accepted);
  EXPECT_EQ(ActivePage().SelStart(), 15);
  EXPECT_EQ(Form->Editor().SelStart(), 15);
  Leave();
  EXPECT_EQ(ActivePage().SelStart(), 15);
  EXPECT_EQ(ActivePage().SelLength(), 0);
  EXPECT_EQ(ActivePage().Text(), "line one\r\nline two");
  EXPECT_FALSE(Doc().Modified());
}

TEST_F(DragDropTest, TheDroppedLinkReplacesTheSelectionAndUndoesInOneStep) {
  ShownOnPage("abc");
  Form->Pane().EditUndo();  // nothing to undo yet
  auto data = Offer("UniformResourceLocator", Utf16("http://example.com/"));
  Drop(Editor(), *data, EditorPoint(1));
  ASSERT_EQ(ActivePage().Text(), "ahttp://example.com/bc");
  EXPECT_TRUE(Doc().Modified());
  Form->Pane().EditUndo();
  EXPECT_EQ(ActivePage().Text(), "abc");
  EXPECT_EQ(Form->Editor().Text(), "abc");
  EXPECT_EQ(ActivePage().SelStart(), 1);
  Form->Pane().EditRedo();
  EXPECT_EQ(ActivePage().Text(), "ahttp://example.com/bc");
}

TEST_F(DragDropTest, NothingIsInsertedWithoutAnActiveGroupOrForAnEmptyLink) {
  ShownOnPage("");
  Doc().SetActive(-1, -1);
  ASSERT_FALSE(Form->PageText->isEnabled());
  auto link = Offer("UniformResourceLocator", Utf16("http://example.com/"));
  // A disabled editor takes no drops at all; the window does not take the link either.
  EXPECT_FALSE(Drop(Editor(), *link).Accepted);
  Form->InsertDroppedLink("http://example.com/");
  EXPECT_EQ(Doc().Groups().Items(0)->Text(), "");
  EXPECT_EQ(Doc().Groups().Items(0)->Pages().Items(0)->Text(), "");
  EXPECT_FALSE(Doc().Modified());
  EXPECT_TRUE(Prompts.Asked.empty());

  Doc().SetActive(0, 0);
  for (const QByteArray& bytes : {QByteArray(), QByteArray(2, '\0'), Utf16("\r\nhttp://x/")}) {
    auto empty = Offer("UniformResourceLocator", bytes);
    EXPECT_TRUE(Drop(Editor(), *empty).Accepted);
  }
  EXPECT_FALSE(Doc().Modified());
}
