#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QDir>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <sstream>
#include <vector>

#include "core/Cp1250.h"
#include "platform/QtServices.h"
#include "support/StubOpener.h"

namespace {

const std::string PageFormat = "application/x-zabo-page-1";
const std::string GroupFormat = "application/x-zabo-group-1";

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { QApplication::clipboard()->clear(); }
  void TearDown() override { QApplication::clipboard()->clear(); }
  TQtClipboard Clipboard;
};

TEST_F(ClipboardTest, TextRoundTripsExactlyAndOtherProgramsSeeUnicodeWithNewlines) {
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  struct Case {
    const char* name;
    std::string text;
    std::optional<QString> seenElsewhere;
  };
  const std::vector<Case> cases = {
      {"empty", "", QString()},
      {"plain", "plain", QString("plain")},
      {"line break", "a\r\nb", QString("a\nb")},
      {"lone CR", "a\rb", QString("a\rb")},
      {"lone LF", "a\nb", QString("a\nb")},
      {"Czech", Utf8ToCp1250("Kůň\r\nÚpěl"), QString::fromUtf8("Kůň\nÚpěl")},
      {"every byte", allBytes, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clipboard.SetText(c.text);
    EXPECT_TRUE(Clipboard.HasText());
    EXPECT_EQ(Clipboard.Text(), c.text);
    if (c.seenElsewhere) {
      EXPECT_EQ(QApplication::clipboard()->text(), *c.seenElsewhere);
    }
  }
}

TEST_F(ClipboardTest, TextFromAnotherProgramGetsCrLfAndQuestionMarks) {
  struct Case {
    const char* name;
    QString text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"newlines", QString::fromUtf8("Řádek 1\nŘádek 2\n"), Utf8ToCp1250("Řádek 1\r\nŘádek 2\r\n")},
      {"CR LF kept", "a\r\nb", "a\r\nb"},
      {"foreign characters", QString::fromUtf8("ñ 😀"), "? ?"},
      {"paragraph separator", QString("a") + QChar(QChar::ParagraphSeparator), "a\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QApplication::clipboard()->setText(c.text);
    EXPECT_EQ(Clipboard.Text(), c.expected);
  }
}

TEST_F(ClipboardTest, ABlockTravelsUnderItsFormatAndEitherSettingReplacesTheOther) {
  const std::string record("\x01\x00\x00\x00zz\xFF\r\n", 9);
  Clipboard.SetBlock(PageFormat, record);
  EXPECT_TRUE(Clipboard.HasFormat(PageFormat));
  EXPECT_EQ(Clipboard.Block(PageFormat), record);
  EXPECT_FALSE(Clipboard.HasFormat(GroupFormat));
  EXPECT_EQ(Clipboard.Block(GroupFormat), std::nullopt);
  EXPECT_FALSE(Clipboard.HasText());

  Clipboard.SetText("text");
  EXPECT_FALSE(Clipboard.HasFormat(PageFormat));
  EXPECT_EQ(Clipboard.Block(PageFormat), std::nullopt);

  Clipboard.SetBlock(GroupFormat, record);
  EXPECT_FALSE(Clipboard.HasText());
  EXPECT_EQ(Clipboard.Text(), std::nullopt);
  EXPECT_EQ(Clipboard.Block(GroupFormat), record);
}

TEST_F(ClipboardTest, AForeignFormatIsNoBlockOfOurs) {
  EXPECT_FALSE(Clipboard.HasFormat(PageFormat));
  EXPECT_EQ(Clipboard.Text(), std::nullopt);

  auto* foreign = new QMimeData;
  foreign->setData("application/x-other", "\x01\x02");
  foreign->setHtml("<b>bold</b>");
  QApplication::clipboard()->setMimeData(foreign);
  EXPECT_FALSE(Clipboard.HasFormat(PageFormat));
  EXPECT_EQ(Clipboard.Block(PageFormat), std::nullopt);
  EXPECT_FALSE(Clipboard.HasFormat(""));
  EXPECT_EQ(Clipboard.Block(""), std::nullopt);
  EXPECT_FALSE(Clipboard.HasText());
  EXPECT_TRUE(Clipboard.HasFormat("application/x-other"));
}

// ---- Prompts ----

struct PromptCase {
  const char* name;
  TMsgButtons buttons;
  QMessageBox::StandardButton click;  // NoButton: the box is closed instead
  TMsgResult expected;
};

TEST(PromptsTest, TheBoxShowsTheQuestionAndReportsTheButtonChosen) {
  const std::vector<PromptCase> cases = {
      {"Ok", TMsgButtons::Ok, QMessageBox::Ok, TMsgResult::Ok},
      {"Ok closed", TMsgButtons::Ok, QMessageBox::NoButton, TMsgResult::Ok},
      {"OkCancel ok", TMsgButtons::OkCancel, QMessageBox::Ok, TMsgResult::Ok},
      {"OkCancel cancel", TMsgButtons::OkCancel, QMessageBox::Cancel, TMsgResult::Cancel},
      {"YesNo yes", TMsgButtons::YesNo, QMessageBox::Yes, TMsgResult::Yes},
      {"YesNo no", TMsgButtons::YesNo, QMessageBox::No, TMsgResult::No},
      {"YesNo closed", TMsgButtons::YesNo, QMessageBox::NoButton, TMsgResult::No},
      {"YesNoCancel no", TMsgButtons::YesNoCancel, QMessageBox::No, TMsgResult::No},
      {"YesNoCancel closed", TMsgButtons::YesNoCancel, QMessageBox::NoButton, TMsgResult::Cancel},
  };
  TQtPrompts prompts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    QString cancelText;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      buttonCount = static_cast<int>(box->buttons().size());
      if (QAbstractButton* cancel = box->button(QMessageBox::Cancel)) cancelText = cancel->text();
      if (c.click == QMessageBox::NoButton)
        box->close();
      else
        box->button(c.click)->click();
    });
    TMsgResult result = prompts.MessageBox("Uložit změny?", "Zabo", TMsgIcon::Question, c.buttons);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(title, "Zabo");
    EXPECT_EQ(text, QString::fromUtf8("Uložit změny?"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttonCount, c.buttons == TMsgButtons::Ok            ? 1
                           : c.buttons == TMsgButtons::YesNoCancel ? 3
                                                                   : 2);
    bool hasCancel = c.buttons == TMsgButtons::OkCancel || c.buttons == TMsgButtons::YesNoCancel;
    EXPECT_EQ(cancelText, hasCancel ? QString("Storno") : QString());
  }
}

// ---- Shell ----

TEST(ShellTest, LinkTextsBecomeUrlsAndTextsWithoutASchemeAreRefused) {
  struct Case {
    const char* text;
    const char* url;  // empty: refused
  };
  const std::vector<Case> cases = {
      {"www.example.cz", "http://www.example.cz"},
      {"ftp.example.cz/pub", "ftp://ftp.example.cz/pub"},
      {"http://example.cz/a b", "http://example.cz/a%20b"},
      {"mailto:jan@example.cz", "mailto:jan@example.cz"},
      {"  http://example.cz  ", "http://example.cz"},
      {"http://example.cz/$(id);`ls`", "http://example.cz/$(id);%60ls%60"},
      {"", ""},
      {"no scheme here", ""},
      {"WWW.example.cz", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QUrl url = UrlFromLinkText(c.text);
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString(c.url));
    EXPECT_EQ(url.isValid(), *c.url != '\0');
  }
}

// Links and files reach the desktop's opener as one argument each, quoting and all; what is
// no link never starts it.
TEST(ShellTest, LinksAndFilesReachTheOpenerAsOneArgumentEach) {
  TStubOpener opener(0, 0);
  TQtShell shell;
  int refusals = 0;
  shell.Refused = [&](const std::string&) { ++refusals; };

  EXPECT_TRUE(shell.OpenUrl("www.example.cz/x"));
  EXPECT_TRUE(shell.OpenUrl("mailto:jan@example.cz"));
  EXPECT_TRUE(shell.OpenUrl("http://example.cz/$(id);`ls`"));
  EXPECT_TRUE(shell.OpenFile("/tmp/a b/Poznámky \"1\".zbd"));
  EXPECT_TRUE(shell.OpenFile("notes.zbd"));
  EXPECT_FALSE(shell.OpenUrl("not a link"));
  EXPECT_FALSE(shell.OpenFile(""));

  const std::string expected = "http://www.example.cz/x\nmailto:jan@example.cz\n"
                               "http://example.cz/$(id);%60ls%60\n/tmp/a b/Poznámky \"1\".zbd\n" +
                               QDir::current().absoluteFilePath("notes.zbd").toStdString() + "\n";
  // Each opener runs by itself, in any order.
  EXPECT_TRUE(QTest::qWaitFor([&] { return opener.Arguments().size() == expected.size(); }, 5000));
  std::vector<std::string> got, want;
  for (auto* lines : {&got, &want}) lines->clear();
  std::istringstream a(opener.Arguments()), b(expected);
  for (std::string line; std::getline(a, line);) got.push_back(line);
  for (std::string line; std::getline(b, line);) want.push_back(line);
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  QTest::qWait(300);
  EXPECT_EQ(refusals, 0);
}

// An opener that fails (no program for the type) or is missing is heard of after the call
// returned, naming the address as given; meanwhile the caller goes on.
TEST(ShellTest, AFailingOrMissingOpenerIsReportedLater) {
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "no opener" : "the opener fails");
    TStubOpener opener(4, 0.5);
    const QByteArray path = qgetenv("PATH");
    if (missing) qputenv("PATH", "/nonexistent");
    std::vector<std::string> refused;
    {
      TQtShell shell;
      shell.Refused = [&](const std::string& address) { refused.push_back(address); };
      EXPECT_TRUE(shell.OpenFile("/opt/zabo/help/manual.htm"));
      EXPECT_TRUE(shell.OpenUrl("www.example.cz"));
      if (!missing) {
        EXPECT_TRUE(refused.empty());
      }
      EXPECT_TRUE(QTest::qWaitFor([&] { return refused.size() == 2; }, 5000));
    }
    qputenv("PATH", path);
    std::sort(refused.begin(), refused.end());
    EXPECT_EQ(refused, (std::vector<std::string>{"/opt/zabo/help/manual.htm", "www.example.cz"}));
  }
  // A shell gone before its opener ends tells nobody.
  TStubOpener opener(4, 0.3);
  bool told = false;
  {
    TQtShell shell;
    shell.Refused = [&](const std::string&) { told = true; };
    shell.OpenUrl("www.example.cz");
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return !opener.Arguments().empty(); }, 5000));
  QTest::qWait(600);
  EXPECT_FALSE(told);
}

}  // namespace

