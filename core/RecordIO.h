// The page and group records, shared by the native files and the clipboard: the same bytes in
// both places. Readers parse into plain values first, so the caller decides when (and whether)
// the fields reach an object; writers take any sink with WriteByte/WriteInteger/WriteString.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "ZBDocumentObjects.h"

inline void EncodeLittleEndian(std::int32_t value, char* to) {
  auto u = static_cast<std::uint32_t>(value);
  for (int k = 0; k < 4; ++k) to[k] = static_cast<char>((u >> (8 * k)) & 0xFF);
}

inline std::int32_t DecodeLittleEndian(const char* from) {
  std::uint32_t u = 0;
  for (int k = 0; k < 4; ++k)
    u |= static_cast<std::uint32_t>(static_cast<unsigned char>(from[k])) << (8 * k);
  return static_cast<std::int32_t>(u);
}

// A name keeps at most 255 bytes in a record: its length is one byte.
inline constexpr std::size_t MaxRecordNameLength = 255;
// The smallest page record: empty name and text.
inline constexpr std::int64_t MinPageRecordSize = 1 + 4 + 4 + 4;

struct TPageRecord {
  std::string Name;
  std::string Text;
  std::int32_t SelStart = 0;
  std::int32_t SelLength = 0;
};

struct TGroupHeader {
  std::string Name;
  bool Expanded = false;
  std::uint8_t Tag = 0;
  std::string Text;
  std::int32_t SelStart = 0;
  std::int32_t SelLength = 0;
};

template <class Sink>
void WriteRecordName(Sink& out, std::string_view name) {
  name = name.substr(0, std::min(name.size(), MaxRecordNameLength));
  out.WriteByte(static_cast<std::uint8_t>(name.size()));
  out.WriteString(name);
}

template <class Sink>
void WriteLengthAndBytes(Sink& out, std::string_view bytes) {
  out.WriteInteger(static_cast<std::int32_t>(bytes.size()));
  out.WriteString(bytes);
}

template <class Sink>
void WritePageRecord(Sink& out, const TZBDPage& page) {
  WriteRecordName(out, page.Name());
  WriteLengthAndBytes(out, page.Text());
  out.WriteInteger(page.SelStart());
  out.WriteInteger(page.SelLength());
}

template <class Sink>
void WriteGroupRecord(Sink& out, const TZBDGroup& group) {
  WriteRecordName(out, group.Name());
  out.WriteByte(group.Expanded() ? 1 : 0);
  out.WriteByte(group.Tag());
  WriteLengthAndBytes(out, group.Text());
  out.WriteInteger(group.SelStart());
  out.WriteInteger(group.SelLength());
  const TZBDPages& pages = group.Pages();
  out.WriteInteger(pages.Count());
  for (std::int32_t i = 0; i < pages.Count(); ++i) WritePageRecord(out, *pages.Items(i));
}

// A source offers ReadByte, ReadInteger, ReadString(n) (which refuses n beyond what is left, so
// a damaged length never allocates) and Damaged(), which raises the source's own error for an
// impossible value such as a negative length.
template <class Source>
std::string ReadLengthAndBytes(Source& in) {
  std::int32_t length = in.ReadInteger();
  if (length < 0) in.Damaged();
  return in.ReadString(length);
}

template <class Source>
TPageRecord ReadPageRecord(Source& in) {
  TPageRecord r;
  r.Name = in.ReadString(in.ReadByte());
  r.Text = ReadLengthAndBytes(in);
  r.SelStart = in.ReadInteger();
  r.SelLength = in.ReadInteger();
  return r;
}

template <class Source>
TGroupHeader ReadGroupHeader(Source& in) {
  TGroupHeader h;
  h.Name = in.ReadString(in.ReadByte());
  h.Expanded = in.ReadByte() != 0;
  h.Tag = in.ReadByte();
  h.Text = ReadLengthAndBytes(in);
  h.SelStart = in.ReadInteger();
  h.SelLength = in.ReadInteger();
  return h;
}

// Through the setters, in record order, so listeners hear each field arrive.
inline void ApplyPageRecord(TZBDPage& page, const TPageRecord& r) {
  page.SetName(r.Name);
  page.SetText(r.Text);
  page.SetSelStart(r.SelStart);
  page.SetSelLength(r.SelLength);
}

inline void ApplyGroupHeader(TZBDGroup& group, const TGroupHeader& h) {
  group.SetName(h.Name);
  group.SetExpanded(h.Expanded);
  group.SetTag(h.Tag);
  group.SetText(h.Text);
  group.SetSelStart(h.SelStart);
  group.SetSelLength(h.SelLength);
}
