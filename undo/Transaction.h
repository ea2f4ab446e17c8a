// The base of every recorded change.
#pragma once

#include <cstdint>
#include <string>

class TAppDocument;

// How a text deletion came about: Backspace, the Delete key, or a selection removed.
enum TDeleteKind : std::uint8_t { dkBackward, dkForward, dkSelection };

class TTransaction {
 public:
  explicit TTransaction(TAppDocument* document) : FDocument(document) {}
  virtual ~TTransaction() = default;
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;

  TAppDocument* Document() const { return FDocument; }

  // The short name shown after "&Zpět: " / "Zn&ovu: " (UTF-8).
  virtual std::string GetName() const = 0;
  // The name with a quoted detail, for the multi-step undo list (UTF-8).
  virtual std::string GetDescription() const = 0;
  // Each returns false when refused; a refused step has changed nothing.
  virtual bool Perform() = 0;
  virtual bool Redo() = 0;
  virtual bool Undo() = 0;

 private:
  TAppDocument* FDocument;
};

// S itself when it has at most 15 characters, else its first 15 followed by "...".
std::string ShortenText(const std::string& s);
