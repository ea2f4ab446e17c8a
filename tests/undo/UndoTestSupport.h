// A document with in-memory services, a recording listener and scripted answers, plus small
// helpers to build a document and to read its state back as text.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/AppDocument.h"
#include "core/Services.h"
#include "support/RecordingListener.h"
#include "support/ScriptedPrompts.h"

struct TPageSpec {
  std::string Name;
  std::string Text;
};

struct TGroupSpec {
  TGroupSpec(std::string name, std::vector<TPageSpec> pages = {}, bool expanded = true,
             std::uint8_t tag = 0, std::string text = {})
      : Name(std::move(name)),
        Pages(std::move(pages)),
        Expanded(expanded),
        Tag(tag),
        Text(std::move(text)) {}
  std::string Name;
  std::vector<TPageSpec> Pages;
  bool Expanded = true;
  std::uint8_t Tag = 0;
  std::string Text;
};

class UndoTest : public ::testing::Test {
 protected:
  UndoTest() {
    Listener.InstallAsDefault();
    Doc = std::make_unique<TAppDocument>(TServices{&Prompts, &Clipboard, &Settings, &Ticks});
  }
  ~UndoTest() override { Doc.reset(); }

  // Replaces the content and empties the history; the active item is set by the caller. What
  // building announces is dropped.
  void Build(const std::vector<TGroupSpec>& groups) {
    Doc->ClearUndo();
    Doc->ClearRedo();
    Doc->SetActive(-1, -1);
    Doc->Groups().Clear();
    for (const TGroupSpec& wanted : groups) {
      auto group = std::make_unique<TZBDGroup>();
      group->SetName(wanted.Name);
      group->SetExpanded(wanted.Expanded);
      group->SetTag(wanted.Tag);
      group->SetText(wanted.Text);
      for (const TPageSpec& p : wanted.Pages) {
        auto page = std::make_unique<TZBDPage>();
        page->SetName(p.Name);
        page->SetText(p.Text);
        group->Pages().Add(std::move(page));
      }
      Doc->Groups().Add(std::move(group));
    }
    Listener.Take();
  }
  // One group "G" holding pages named by the letters of Names, the first page active.
  void BuildPages(const std::string& names) {
    TGroupSpec group{"G", {}};
    for (char c : names) group.Pages.push_back({std::string(1, c), ""});
    Build({group});
    Activate(0, 0);
  }
  void Activate(std::int32_t group, std::int32_t page) {
    Doc->SetActive(group, page);
    Listener.Take();
  }

  TZBDGroup& Group(std::int32_t g) { return *Doc->Groups().Items(g); }
  TZBDPage& Page(std::int32_t g, std::int32_t p) { return *Group(g).Pages().Items(p); }

  // The names of a group's pages, joined by spaces.
  std::string PageNames(std::int32_t g) {
    std::string names;
    for (std::int32_t i = 0; i < Group(g).Pages().Count(); ++i)
      names += (i ? " " : "") + Group(g).Pages().Items(i)->Name();
    return names;
  }
  std::string GroupNames() {
    std::string names;
    for (std::int32_t i = 0; i < Doc->Groups().Count(); ++i)
      names += (i ? " " : "") + Group(i).Name();
    return names;
  }
  std::pair<std::int32_t, std::int32_t> Active() const {
    return {Doc->ActiveGroup(), Doc->ActivePage()};
  }

  TRecordingListener Listener;
  TScriptedPrompts Prompts;
  TMemoryClipboard Clipboard;
  TMapSettings Settings;
  TManualTicks Ticks;
  std::unique_ptr<TAppDocument> Doc;
};

// Everything the history must restore, as comparable text: names, texts, tags, expanded
// states, page order and selections.
inline std::string DumpGroup(const TZBDGroup& group) {
  std::string out;
  auto item = [&out](const std::string& name, const std::string& text, std::int32_t start,
                     std::int32_t length) {
    out +=
        "[" + name + "|" + text + "|" + std::to_string(start) + "," + std::to_string(length) + "]";
  };
  out += "G" + std::string(group.Expanded() ? "+" : "-") + std::to_string(group.Tag());
  item(group.Name(), group.Text(), group.SelStart(), group.SelLength());
  for (std::int32_t p = 0; p < group.Pages().Count(); ++p) {
    const TZBDPage& page = *group.Pages().Items(p);
    out += " P";
    item(page.Name(), page.Text(), page.SelStart(), page.SelLength());
  }
  return out;
}

inline std::string DumpContent(const TAppDocument& doc) {
  std::string out;
  for (std::int32_t g = 0; g < doc.Groups().Count(); ++g)
    out += DumpGroup(*doc.Groups().Items(g)) + "\n";
  return out;
}

// Indices equal positions, every object is in one list only, each page list belongs to its
// group, and the active item exists.
inline void ExpectModelInvariants(const TAppDocument& doc) {
  std::set<const void*> seen;
  const TZBDGroups& groups = doc.Groups();
  for (std::int32_t g = 0; g < groups.Count(); ++g) {
    const TZBDGroup* group = groups.Items(g);
    EXPECT_EQ(group->Index(), g);
    EXPECT_TRUE(seen.insert(group).second) << "group " << g << " is listed twice";
    EXPECT_EQ(group->Pages().Group(), group);
    for (std::int32_t p = 0; p < group->Pages().Count(); ++p) {
      const TZBDPage* page = group->Pages().Items(p);
      EXPECT_EQ(page->Index(), p);
      EXPECT_TRUE(seen.insert(page).second) << "page " << g << "/" << p << " is listed twice";
    }
  }
  const std::int32_t ag = doc.ActiveGroup(), ap = doc.ActivePage();
  EXPECT_GE(ag, -1);
  EXPECT_LT(ag, groups.Count());
  if (ag == -1) {
    EXPECT_EQ(ap, -1);
  } else {
    EXPECT_GE(ap, -1);
    EXPECT_LT(ap, groups.Items(ag)->Pages().Count());
  }
}
