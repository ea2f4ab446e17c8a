// The page and group records as another program may leave them on the clipboard: a block is
// pasted whole or not at all, and what is pasted reads back the same after it is copied again.
#include "FuzzSupport.h"
#include "core/ExtendedMemoryStream.h"

namespace {

void CheckSame(const TZBDPage& a, const TZBDPage& b) {
  FUZZ_CHECK(a.Name() == b.Name() && a.Text() == b.Text());
  FUZZ_CHECK(a.SelStart() == b.SelStart() && a.SelLength() == b.SelLength());
}

void CheckSame(const TZBDGroup& a, const TZBDGroup& b) {
  FUZZ_CHECK(a.Name() == b.Name() && a.Text() == b.Text());
  FUZZ_CHECK(a.Expanded() == b.Expanded() && a.Tag() == b.Tag());
  FUZZ_CHECK(a.SelStart() == b.SelStart() && a.SelLength() == b.SelLength());
  FUZZ_CHECK(a.Pages().Count() == b.Pages().Count());
  for (std::int32_t p = 0; p < a.Pages().Count(); ++p) CheckSame(*a.Pages().Items(p), *b.Pages().Items(p));
}

template <class Item>
void CheckRecord(const std::string& block) {
  TExtendedMemoryStream in;
  in.SetData(block);
  Item item;
  try {
    item.ReadFromStream(in);
  } catch (const EStreamError&) {
    // Refused whole: nothing arrived.
    FUZZ_CHECK(item.Name().empty() && item.Text().empty());
    return;
  }
  TExtendedMemoryStream copy;
  item.WriteToStream(copy);
  copy.SetPosition(0);
  Item again;
  again.ReadFromStream(copy);
  FUZZ_CHECK(copy.Remaining() == 0);
  CheckSame(item, again);
}

// The window's paste commands over a clipboard holding the block under both record formats.
void CheckPaste(const std::string& block) {
  TMemoryClipboard clipboard;
  TServices services;
  services.Clipboard = &clipboard;
  TAppDocument document(services);
  document.NewDocument();
  clipboard.SetBlock(PageClipboardFormat, block);
  document.PastePage();
  CheckDocumentConsistent(document);
  clipboard.SetBlock(GroupClipboardFormat, block);
  document.PasteGroup();
  CheckDocumentConsistent(document);
  while (document.CanUndo()) document.Undo();
  CheckDocumentConsistent(document);
  FUZZ_CHECK(document.Groups().Count() == 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string block(reinterpret_cast<const char*>(data), size);
  CheckRecord<TZBDPage>(block);
  CheckRecord<TZBDGroup>(block);
  CheckPaste(block);
  return 0;
}
