/*
 * Tests for the page and group objects and their lists, checked through a recording listener.
 * Setters announce only values that really change. Lists renumber every element's Index before
 * announcing an insertion, but announce exchanges and deletions while the old state still stands.
 * Deleting a group, or clearing a list, empties pages from the front before the group itself goes.
 * A seeded random walk checks positions and indices against a plain vector, and further tests
 * cover out-of-range indices, Clone, Assign, objects with no listener and the TSilenced guard.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/SysErrors.h"
#include "core/ZBDocumentObjects.h"
#include "support/RecordingListener.h"

namespace {

using Lines = std::vector<std::string>;

// Returns owned objects because Add and Insert take a std::unique_ptr; once moved in, the list
// owns the object.
std::unique_ptr<TZBDPage> NamedPage(const std::string& name) {
  auto page = std::make_unique<TZBDPage>();
  page->SetName(name);
  return page;
}

std::unique_ptr<TZBDGroup> NamedGroup(const std::string& name) {
  auto group = std::make_unique<TZBDGroup>();
  group->SetName(name);
  return group;
}

// Every element's Index equals its position.
template <class List>
void ExpectIndicesMatch(const List& list) {
  for (std::int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Items(i)->Index(), i);
}

// Installs Listener as the default in SetUp, before the test body makes any object, so the objects
// a test creates report to it; Take returns the log so far and empties it.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override { Listener.InstallAsDefault(); }
  TRecordingListener Listener;
};

// The second SetName("Abc") logs nothing, while "abc" differs only in case and is logged.
// SetSelStart(0) and SetText("") match a new page's values and stay silent, as do
// SetExpanded(false) and SetTag(0) on a new group. Each entry carries the object's current name,
// so the group entries end in a bare space.
TEST_F(ModelTest, SettersAnnounceOnlyRealChangesAndCompareCaseSensitively) {
  TZBDPage page;
  page.SetName("Abc");
  page.SetName("Abc");
  page.SetName("abc");
  page.SetSelStart(0);
  page.SetSelLength(3);
  page.SetText("");
  page.SetText("x");
  EXPECT_EQ(Listener.Take(),
            (Lines{"PageName Abc", "PageName abc", "PageSelLength abc", "PageText abc"}));

  TZBDGroup group;
  group.SetExpanded(false);
  group.SetTag(0);
  group.SetTag(5);
  group.SetExpanded(true);
  group.SetText("t");
  group.SetSelStart(1);
  EXPECT_EQ(Listener.Take(),
            (Lines{"GroupTag ", "GroupExpanded ", "GroupText ", "GroupSelStart "}));
}

TEST_F(ModelTest, ReplaceTextRangeEditsInPlaceAndAnnouncesOnlyChanges) {
  TZBDPage page;
  page.SetText("Hello world");
  Listener.Take();
  // Real edits trace as "Hello world" → "Hello, world" (insert at 5) → "Jello, world" (one byte
  // replaced at 0) → "Jello, world!" (insert at 12, the end), each logged once.
  page.ReplaceTextRange(6, 5, "world");  // same bytes: no change
  EXPECT_TRUE(Listener.Take().empty());
  page.ReplaceTextRange(5, 0, ",");
  page.ReplaceTextRange(0, 1, "J");
  page.ReplaceTextRange(12, 0, "!");
  EXPECT_EQ(page.Text(), "Jello, world!");
  EXPECT_EQ(Listener.Take().size(), 3u);
}

TEST_F(ModelTest, InsertRenumbersBeforeAnnouncing) {
  TZBDGroup group;
  Listener.Take();
  // The listener must see the finished list: check the indices at the moment of the call.
  struct Probe : TRecordingListener {
    void PageInserted(TZBDPages* pages, std::int32_t index) override {
      for (std::int32_t i = 0; i < pages->Count(); ++i) Seen.push_back(pages->Items(i)->Index());
      TRecordingListener::PageInserted(pages, index);
    }
    std::vector<std::int32_t> Seen;
  } probe;
  group.Pages().SetListener(&probe);
  group.Pages().Add(NamedPage("A"));
  group.Pages().Add(NamedPage("B"));
  // Only the indices seen during the insert at the front are kept.
  probe.Seen.clear();
  group.Pages().Insert(0, NamedPage("C"));
  EXPECT_EQ(probe.Seen, (std::vector<std::int32_t>{0, 1, 2}));
  group.Pages().Add(NamedPage("D"));
  // C went in at 0 ahead of A and B, and D was appended at 3 behind the three.
  EXPECT_EQ(probe.Take(),
            (Lines{"PageInserted 0", "PageInserted 1", "PageInserted 0", "PageInserted 3"}));
  EXPECT_EQ(group.Pages().Items(3)->Index(), 3);
  ExpectIndicesMatch(group.Pages());
}

TEST_F(ModelTest, ExchangeAnnouncesBeforeSwapping) {
  TZBDGroups groups;
  for (auto name : {"A", "B", "C"}) groups.Add(NamedGroup(name));
  struct Probe : TRecordingListener {
    void GroupsExchanging(TZBDGroups* list, std::int32_t i, std::int32_t j) override {
      FirstAtCall = list->Items(0)->Name();
    }
    std::string FirstAtCall;
  } probe;
  groups.SetListener(&probe);
  // The probe reads the first name while GroupsExchanging runs, so "A" there shows the swap comes
  // after the announcement.
  groups.Exchange(0, 2);
  EXPECT_EQ(probe.FirstAtCall, "A");
  EXPECT_EQ(groups.Items(0)->Name(), "C");
  EXPECT_EQ(groups.Items(2)->Name(), "A");
  ExpectIndicesMatch(groups);
}

TEST_F(ModelTest, DeletingAPageAnnouncesWhileItIsStillInPlace) {
  TZBDGroup group;
  for (auto name : {"A", "B", "C"}) group.Pages().Add(NamedPage(name));
  struct Probe : TRecordingListener {
    // The page at the announced position is read; "A" there shows the page is still in the list
    // when PageDeleting runs.
    void PageDeleting(TZBDPages* pages, std::int32_t i) override {
      NameAtCall = pages->Items(i)->Name();
    }
    std::string NameAtCall;
  } probe;
  group.Pages().SetListener(&probe);
  group.Pages().Delete(0);
  EXPECT_EQ(probe.NameAtCall, "A");
  ASSERT_EQ(group.Pages().Count(), 2);
  EXPECT_EQ(group.Pages().Items(0)->Name(), "B");
  ExpectIndicesMatch(group.Pages());
}

TEST_F(ModelTest, DeletingAGroupRemovesItsPagesFirstAndClearGoesFromTheFront) {
  TZBDGroups groups;
  auto group = NamedGroup("G");
  for (auto name : {"A", "B", "C"}) group->Pages().Add(NamedPage(name));
  groups.Add(std::move(group));
  groups.Add(NamedGroup("H"));
  Listener.Take();
  // G's three pages each go at position 0 before G goes at 0, then H, now first, goes at 0 too.
  groups.Clear();
  EXPECT_EQ(Listener.Take(), (Lines{"PageDeleting 0", "PageDeleting 0", "PageDeleting 0",
                                    "GroupDeleting 0", "GroupDeleting 0"}));
  EXPECT_EQ(groups.Count(), 0);
}

// A large group goes page by page from the front; at every announcement the listener must see
// the page still first, with Index 0, and the rest of the list numbered from 0 behind it.
TEST_F(ModelTest, DeletingALargeGroupShowsEachPageFirstWhenItIsAnnounced) {
  constexpr std::int32_t PageCount = 300;
  TZBDGroups groups;
  groups.Add(NamedGroup("Before"));
  auto big = NamedGroup("Big");
  for (std::int32_t i = 0; i < PageCount; ++i) big->Pages().Add(NamedPage(std::to_string(i)));
  groups.Add(std::move(big));
  groups.Add(NamedGroup("After"));
  struct Probe : TRecordingListener {
    void PageDeleting(TZBDPages* pages, std::int32_t i) override {
      TRecordingListener::PageDeleting(pages, i);
      const TZBDPage* page = pages->Items(i);
      // On the n-th call (Deleted = n) the page must be named n, sit at i with Index i, and the
      // list must hold PageCount - n pages; for example, the third call sees page "2" among 298.
      if (page->Name() != std::to_string(Deleted) || page->Index() != i ||
          pages->Count() != PageCount - Deleted)
        Faults.push_back("page " + page->Name() + " at " + std::to_string(page->Index()) + " of " +
                         std::to_string(pages->Count()));
      for (std::int32_t k = 0; k < pages->Count(); ++k)
        if (pages->Items(k)->Index() != k) Faults.push_back("misnumbered at " + std::to_string(k));
      ++Deleted;
    }
    void GroupDeleting(TZBDGroups* list, std::int32_t i) override {
      TRecordingListener::GroupDeleting(list, i);
      // Counts the pages still in the group when its own deletion is announced; 0 shows they all
      // went first.
      PagesLeft = list->Items(i)->Pages().Count();
    }
    std::int32_t Deleted = 0;
    std::int32_t PagesLeft = -1;
    std::vector<std::string> Faults;
  } probe;
  groups.SetListener(&probe);
  // Set on Big's page list too, so the probe hears the page deletions as well as the group's.
  groups.Items(1)->Pages().SetListener(&probe);

  groups.Delete(1);
  EXPECT_EQ(probe.Faults, Lines{});
  EXPECT_EQ(probe.Deleted, PageCount);
  EXPECT_EQ(probe.PagesLeft, 0);
  Lines expected(PageCount, "PageDeleting 0");
  expected.push_back("GroupDeleting 1");
  EXPECT_EQ(probe.Take(), expected);
  ASSERT_EQ(groups.Count(), 2);
  EXPECT_EQ(groups.Items(1)->Name(), "After");
  ExpectIndicesMatch(groups);
}

// Deletions at the front leave the list's storage shifted; every other operation must still see
// and number the elements right. A seeded walk of mixed operations against a plain vector.
TEST(ModelList, MixedOperationsKeepPositionsAndIndicesInStep) {
  TZBDGroup group;
  TZBDPages& pages = group.Pages();
  std::vector<std::string> expected;
  // The fixed seed gives every run the same 3000 steps, so a failure reported by step number can
  // be replayed.
  std::mt19937 random(18);
  auto pick = [&](std::int32_t limit) {
    return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(limit));
  };
  // Counts every page ever made, so names stay unique across refills.
  int made = 0;
  auto insert = [&](std::int32_t at) {
    std::string name = std::to_string(made++);
    pages.Insert(at, NamedPage(name));
    expected.insert(expected.begin() + at, name);
  };
  for (int i = 0; i < 40; ++i) insert(static_cast<std::int32_t>(expected.size()));
  for (int step = 0; step < 3000; ++step) {
    const auto count = static_cast<std::int32_t>(expected.size());
    // On an empty list only kind 0 is possible, since pick(0) would take a remainder by zero.
    // Otherwise kinds 0–1 insert, 2–4 delete (2 and 3 at the front), 5 exchanges and 6–7 append.
    const int kind = count == 0 ? 0 : pick(8);
    std::string what;
    if (kind <= 1) {  // at the front, or anywhere
      std::int32_t at = kind == 0 ? 0 : pick(count + 1);
      insert(at);
      what = "insert at " + std::to_string(at);
    } else if (kind <= 4) {  // mostly from the front, as Clear does
      std::int32_t at = kind <= 3 ? 0 : pick(count);
      pages.Delete(at);
      expected.erase(expected.begin() + at);
      what = "delete at " + std::to_string(at);
    } else if (kind == 5) {
      // a and b may be equal, exchanging an element with itself.
      std::int32_t a = pick(count), b = pick(count);
      pages.Exchange(a, b);
      std::swap(expected[static_cast<std::size_t>(a)], expected[static_cast<std::size_t>(b)]);
      what = "exchange " + std::to_string(a) + " " + std::to_string(b);
    } else {
      insert(count);
      what = "add";
    }
    ASSERT_EQ(pages.Count(), static_cast<std::int32_t>(expected.size())) << step << ": " << what;
    for (std::int32_t i = 0; i < pages.Count(); ++i) {
      ASSERT_EQ(pages.Items(i)->Name(), expected[static_cast<std::size_t>(i)])
          << step << ": " << what << ", position " << i;
      ASSERT_EQ(pages.Items(i)->Index(), i) << step << ": " << what;
    }
    // At steps 499, 999 and so on up to 2999, the list is cleared and refilled with 40 new pages.
    if (step % 500 == 499) {  // now and then empty and refill the whole list
      pages.Clear();
      expected.clear();
      ASSERT_EQ(pages.Count(), 0);
      for (int i = 0; i < 40; ++i) insert(static_cast<std::int32_t>(expected.size()));
    }
  }
}

TEST_F(ModelTest, IndexOutsideTheListRaisesTheListErrorAndChangesNothing) {
  TZBDGroup group;
  group.Pages().Add(NamedPage("A"));
  Listener.Take();
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  // Items(1) on a one-page list, Insert at 2 (past Count, whereas Insert at Count appends), a
  // negative Exchange index and Delete(5) must each throw, leaving Count at 1 and nothing
  // announced.
  std::vector<Case> cases = {
      {"Items", [&] { group.Pages().Items(1); }},
      {"Insert", [&] { group.Pages().Insert(2, std::make_unique<TZBDPage>()); }},
      {"Exchange", [&] { group.Pages().Exchange(0, -1); }},
      {"Delete", [&] { group.Pages().Delete(5); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(c.call(), EListError);
  }
  try {
    group.Pages().Delete(5);
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (5)");
  }
  EXPECT_EQ(group.Pages().Count(), 1);
  EXPECT_TRUE(Listener.Take().empty());
}

TEST_F(ModelTest, CloneOfAGroupCopiesFieldsAndPagesIntoFreshObjects) {
  TZBDGroups groups;
  auto source = NamedGroup("G");
  source->SetExpanded(true);
  source->SetTag(3);
  source->SetText("text");
  source->SetSelStart(2);
  source->SetSelLength(1);
  for (auto name : {"A", "B"}) source->Pages().Add(NamedPage(name));
  source->Pages().Items(1)->SetText("b");
  int nodeTag = 0;
  source->SetNode(&nodeTag);
  source->Pages().Items(0)->SetNode(&nodeTag);
  groups.Add(std::move(source));

  // The copy stands in no list (Index -1) and has no Node; its pages are new objects owned by its
  // own page list, numbered from 0, Node dropped, text kept.
  auto copy = groups.Items(0)->Clone();
  EXPECT_EQ(copy->Name(), "G");
  EXPECT_TRUE(copy->Expanded());
  EXPECT_EQ(copy->Tag(), 3);
  EXPECT_EQ(copy->Text(), "text");
  EXPECT_EQ(copy->SelStart(), 2);
  EXPECT_EQ(copy->SelLength(), 1);
  EXPECT_EQ(copy->Index(), -1);
  EXPECT_EQ(copy->Node(), nullptr);
  ASSERT_EQ(copy->Pages().Count(), 2);
  EXPECT_EQ(copy->Pages().Group(), copy.get());
  for (std::int32_t i = 0; i < 2; ++i) {
    EXPECT_NE(copy->Pages().Items(i), groups.Items(0)->Pages().Items(i));
    EXPECT_EQ(copy->Pages().Items(i)->Index(), i);
    EXPECT_EQ(copy->Pages().Items(i)->Node(), nullptr);
  }
  EXPECT_EQ(copy->Pages().Items(1)->Text(), "b");
}

TEST_F(ModelTest, AssignCopiesOnlyChangesAndRefusesOtherClasses) {
  TZBDPage source;
  source.SetName("Same");
  source.SetText("new text");
  TZBDPage target;
  target.SetName("Same");
  int node = 0;
  target.SetNode(&node);
  Listener.Take();
  // The names already match, so only the text is copied and announced, and the target keeps its
  // own Node.
  target.Assign(&source);
  EXPECT_EQ(Listener.Take(), (Lines{"PageText Same"}));
  EXPECT_EQ(target.Node(), &node);

  TZBDGroup group;
  struct Case {
    TPersistent* target;
    const TPersistent* source;
    const char* message;
  } cases[] = {
      {&target, &group, "Cannot assign a TZBDGroup to a TZBDPage"},
      {&group, &target, "Cannot assign a TZBDPage to a TZBDGroup"},
      {&group, nullptr, "Cannot assign a nil to a TZBDGroup"},
  };
  // A mismatched pair, or a null source, must raise EConvertError naming both sides.
  for (auto& c : cases) {
    try {
      c.target->Assign(c.source);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST_F(ModelTest, GroupAssignAppendsNewPagesWithTheSourceContent) {
  TZBDGroup source;
  source.SetName("S");
  source.Pages().Add(NamedPage("P1"));
  source.Pages().Add(NamedPage("P2"));
  TZBDGroup target;
  Listener.Take();
  target.Assign(&source);
  // Each page is inserted before its name is set; the pages' empty text and zero selection add no
  // entries.
  EXPECT_EQ(Listener.Take(), (Lines{"GroupName S", "PageInserted 0", "PageName P1",
                                    "PageInserted 1", "PageName P2"}));
  ASSERT_EQ(target.Pages().Count(), 2);
  EXPECT_EQ(target.Pages().Items(1)->Name(), "P2");

  // Into itself: the pages that were there are appended once more.
  target.Assign(&target);
  ASSERT_EQ(target.Pages().Count(), 4);
  EXPECT_EQ(target.Pages().Items(2)->Name(), "P1");
  EXPECT_EQ(target.Pages().Items(3)->Name(), "P2");
}

// Runs without the fixture, so no default listener is installed: group, page list and page hold a
// null listener, and adding and deleting still work.
TEST(ModelWithoutListener, ObjectsMadeWithoutADefaultListenerStaySilent) {
  ASSERT_EQ(DefaultPageListener, nullptr);
  TZBDGroups groups;
  auto group = std::make_unique<TZBDGroup>();
  group->SetName("x");
  group->Pages().Add(std::make_unique<TZBDPage>());
  EXPECT_EQ(group->Listener(), nullptr);
  EXPECT_EQ(group->Pages().Listener(), nullptr);
  EXPECT_EQ(group->Pages().Items(0)->Listener(), nullptr);
  groups.Add(std::move(group));
  groups.Delete(0);
  EXPECT_EQ(groups.Count(), 0);
}

TEST_F(ModelTest, SilencedRestoresTheListener) {
  TZBDPage page;
  {
    // The rename inside this scope is not logged; once quiet is destroyed the listener is back, so
    // the later rename is.
    TSilenced<TZBDPage> quiet(page);
    page.SetName("quiet");
  }
  page.SetName("loud");
  EXPECT_EQ(Listener.Take(), (Lines{"PageName loud"}));
}

}  // namespace
