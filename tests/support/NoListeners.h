// Model objects made while one of these lives report to no one, even while a window is the
// default listener; the defaults come back when it goes.
#pragma once

#include "core/AppDocument.h"
#include "core/ZBDocumentObjects.h"

class TNoListeners {
 public:
  TNoListeners() {
    DefaultDocumentListener = nullptr;
    DefaultPageListener = nullptr;
    DefaultPagesListener = nullptr;
    DefaultGroupListener = nullptr;
    DefaultGroupsListener = nullptr;
  }
  ~TNoListeners() {
    DefaultDocumentListener = FDocument;
    DefaultPageListener = FPage;
    DefaultPagesListener = FPages;
    DefaultGroupListener = FGroup;
    DefaultGroupsListener = FGroups;
  }
  TNoListeners(const TNoListeners&) = delete;
  TNoListeners& operator=(const TNoListeners&) = delete;

 private:
  IDocumentListener* FDocument = DefaultDocumentListener;
  IZBDPageListener* FPage = DefaultPageListener;
  IZBDPagesListener* FPages = DefaultPagesListener;
  IZBDGroupListener* FGroup = DefaultGroupListener;
  IZBDGroupsListener* FGroups = DefaultGroupsListener;
};
