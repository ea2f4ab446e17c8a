// The failures the model raises. Each carries the message the user is shown (UTF-8).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  std::string Message() const { return what(); }
};

// "Cannot assign a %s to a %s"
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// "List index out of bounds (%d)"
class EListError : public Exception {
 public:
  using Exception::Exception;
};

// Input/output failures carry the system's error code next to the text.
class EInOutError : public Exception {
 public:
  EInOutError(const std::string& message, int errorCode)
      : Exception(message), ErrorCode(errorCode) {}
  int ErrorCode;
};

// "Cannot open file %s" / "Cannot create file %s"
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
};
class EFCreateError : public Exception {
 public:
  using Exception::Exception;
};

class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
};

// The class library's silent exception: the user cancelled, there is nothing to tell.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// Replaces the first "%s" (or "%d") of a message pattern.
std::string FormatMsg(std::string_view pattern, std::string_view arg);
std::string FormatMsg(std::string_view pattern, std::int64_t arg);
