// A listener for every model interface that writes down what it hears, one line a call, so a test
// can compare the exact sequence of notifications.
#pragma once

#include <string>
#include <vector>

#include "core/AppDocument.h"
#include "core/ZBDocumentObjects.h"

class TRecordingListener : public IZBDPageListener,
                           public IZBDPagesListener,
                           public IZBDGroupListener,
                           public IZBDGroupsListener,
                           public IDocumentListener {
 public:
  std::vector<std::string> Log;

  // Installs itself as every default listener for the lifetime of the object.
  void InstallAsDefault() {
    DefaultPageListener = this;
    DefaultPagesListener = this;
    DefaultGroupListener = this;
    DefaultGroupsListener = this;
    DefaultDocumentListener = this;
    Installed = true;
  }
  ~TRecordingListener() override {
    if (!Installed) return;
    DefaultPageListener = nullptr;
    DefaultPagesListener = nullptr;
    DefaultGroupListener = nullptr;
    DefaultGroupsListener = nullptr;
    DefaultDocumentListener = nullptr;
  }

  void PageNameChanged(TZBDPage* p) override { Add("PageName " + p->Name()); }
  void PageTextChanged(TZBDPage* p) override { Add("PageText " + p->Name()); }
  void PageSelStartChanged(TZBDPage* p) override { Add("PageSelStart " + p->Name()); }
  void PageSelLengthChanged(TZBDPage* p) override { Add("PageSelLength " + p->Name()); }
  void PageInserted(TZBDPages*, std::int32_t i) override {
    Add("PageInserted " + std::to_string(i));
  }
  void PagesExchanging(TZBDPages*, std::int32_t i, std::int32_t j) override {
    Add("PagesExchanging " + std::to_string(i) + " " + std::to_string(j));
  }
  void PageDeleting(TZBDPages*, std::int32_t i) override {
    Add("PageDeleting " + std::to_string(i));
  }
  void GroupNameChanged(TZBDGroup* g) override { Add("GroupName " + g->Name()); }
  void GroupExpandedChanged(TZBDGroup* g) override { Add("GroupExpanded " + g->Name()); }
  void GroupTagChanged(TZBDGroup* g) override { Add("GroupTag " + g->Name()); }
  void GroupTextChanged(TZBDGroup* g) override { Add("GroupText " + g->Name()); }
  void GroupSelStartChanged(TZBDGroup* g) override { Add("GroupSelStart " + g->Name()); }
  void GroupSelLengthChanged(TZBDGroup* g) override { Add("GroupSelLength " + g->Name()); }
  void GroupInserted(TZBDGroups*, std::int32_t i) override {
    Add("GroupInserted " + std::to_string(i));
  }
  void GroupsExchanging(TZBDGroups*, std::int32_t i, std::int32_t j) override {
    Add("GroupsExchanging " + std::to_string(i) + " " + std::to_string(j));
  }
  void GroupDeleting(TZBDGroups*, std::int32_t i) override {
    Add("GroupDeleting " + std::to_string(i));
  }
  void ActiveChanged(TAppDocument* d) override {
    Add("Active " + std::to_string(d->ActiveGroup()) + " " + std::to_string(d->ActivePage()));
  }
  void StructureChanging(TAppDocument*) override { Add("StructureChanging"); }
  void StructureChanged(TAppDocument*) override { Add("StructureChanged"); }
  void DocumentOperationBegin(TAppDocument* d) override {
    Add("Begin " + std::to_string(static_cast<int>(d->Operation())));
  }
  void DocumentOperationEnd(TAppDocument* d) override {
    Add("End " + std::to_string(static_cast<int>(d->Operation())));
  }

  // A snapshot taken by a callback at the moment of a notification.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(Log);
    return out;
  }

 private:
  void Add(std::string line) { Log.push_back(std::move(line)); }
  bool Installed = false;
};
