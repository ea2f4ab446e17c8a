// What the model asks of the world around it. The window supplies Qt implementations
// (platform/); tests and the command-line tool use the plain ones declared here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

enum class TMsgIcon { None, Information, Warning, Error, Question };
enum class TMsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class TMsgResult { Ok, Cancel, Yes, No };

// Message boxes and the error beep. Texts and captions are UTF-8.
class IPrompts {
 public:
  virtual ~IPrompts() = default;
  virtual TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                                TMsgButtons buttons) = 0;
  virtual void Beep() = 0;
};

// The system clipboard. Plain text is handed over in the model's 8-bit encoding; a block of
// bytes travels under a format name. Setting either replaces the clipboard's whole content.
class IClipboard {
 public:
  virtual ~IClipboard() = default;
  virtual void SetText(const std::string& cp1250) = 0;
  virtual std::optional<std::string> Text() const = 0;
  virtual void SetBlock(const std::string& format, const std::string& bytes) = 0;
  virtual std::optional<std::string> Block(const std::string& format) const = 0;
  virtual bool HasFormat(const std::string& format) const = 0;
  // Asks only whether text is offered; implementations answer without fetching it.
  virtual bool HasText() const { return Text().has_value(); }
};

// Named settings, read at the moment they are needed.
class ISettings {
 public:
  virtual ~ISettings() = default;
  virtual bool GetBool(const std::string& key) const = 0;
  virtual std::int32_t GetInt(const std::string& key) const = 0;
  virtual std::string GetString(const std::string& key) const = 0;
};

// A 32-bit millisecond tick count that wraps around, like the system's.
class ITicks {
 public:
  virtual ~ITicks() = default;
  virtual std::uint32_t TickCount() const = 0;
};

// The key a locked document is sealed with. Only the lock service that made it knows what it
// holds; the document keeps it so that its saves stay locked without asking again.
class IDocumentKey {
 public:
  virtual ~IDocumentKey() = default;
};

// Takes a locked document's native bytes in order and seals them on the way to the file, which
// Commit puts in place as the document writer does (temporary file, flush, rename).
class ISealedWriter {
 public:
  virtual ~ISealedWriter() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Commit() = 0;
};

// A locked file's native bytes, handed out in order a part at a time. A part has been checked
// before it is handed out and stays valid until the next call; the empty part that ends them
// comes only once the whole file has been checked.
class INativeParts {
 public:
  virtual ~INativeParts() = default;
  virtual std::string_view Next() = 0;
};

// Locked documents: a native document's bytes sealed under a password, in a container the lock
// library defines. Failures raise EDocumentError with the user's message; a password request the
// user cancels raises EAbort.
class IDocumentLock {
 public:
  virtual ~IDocumentLock() = default;
  // Asks for the password of the locked file and hands its native bytes to `read`, which takes
  // as many parts as it needs; they are wiped afterwards. Returns only once every part has been
  // checked, with the key that seals the document's later saves.
  virtual std::shared_ptr<const IDocumentKey> Open(
      const std::string& fileName, const std::function<void(INativeParts& native)>& read) = 0;
  virtual std::unique_ptr<ISealedWriter> Seal(const std::string& fileName,
                                              const IDocumentKey& key) = 0;
};

// ---- Plain implementations ----

class TMemoryClipboard : public IClipboard {
 public:
  void SetText(const std::string& cp1250) override;
  std::optional<std::string> Text() const override;
  void SetBlock(const std::string& format, const std::string& bytes) override;
  std::optional<std::string> Block(const std::string& format) const override;
  bool HasFormat(const std::string& format) const override;
  void Clear() { Formats.clear(); }

 private:
  std::map<std::string, std::string> Formats;  // format name -> content
};

// The settings the model reads, with the program's defaults; tests change them freely.
class TMapSettings : public ISettings {
 public:
  TMapSettings();
  bool GetBool(const std::string& key) const override;
  std::int32_t GetInt(const std::string& key) const override;
  std::string GetString(const std::string& key) const override;
  void Set(const std::string& key, const std::string& value) { Values[key] = value; }
  void Set(const std::string& key, std::int32_t value) { Values[key] = std::to_string(value); }
  void SetBool(const std::string& key, bool value) { Values[key] = value ? "1" : "0"; }

 private:
  std::map<std::string, std::string> Values;
};

class TSteadyTicks : public ITicks {
 public:
  std::uint32_t TickCount() const override;
};

// A clock moved by hand.
class TManualTicks : public ITicks {
 public:
  std::uint32_t TickCount() const override { return Now; }
  void Advance(std::uint32_t ms) { Now += ms; }
  std::uint32_t Now = 1000;
};

// Answers every question with a fixed result and remembers nothing; for programs without a
// user to ask.
class TFixedPrompts : public IPrompts {
 public:
  explicit TFixedPrompts(TMsgResult answer) : Answer(answer) {}
  TMsgResult MessageBox(const std::string&, const std::string&, TMsgIcon, TMsgButtons) override {
    return Answer;
  }
  void Beep() override {}

 private:
  TMsgResult Answer;
};

// The services one document uses. A null entry falls back to a process-wide plain one
// (in-memory clipboard, default settings, steady clock, prompts that decline).
struct TServices {
  IPrompts* Prompts = nullptr;
  IClipboard* Clipboard = nullptr;
  ISettings* Settings = nullptr;
  ITicks* Ticks = nullptr;
  IDocumentLock* Lock = nullptr;  // the fallback opens and seals nothing

  TServices WithFallbacks() const;
};
