#include "OutputFile.h"

#include "InterchangeText.h"
#include "core/BinaryFile.h"

TOutputFile::TOutputFile(const std::string& path) : FPath(path) {
  try {
    FFile = std::make_unique<TBinaryFile>(path, bmWrite);
  } catch (const EInOutError& error) {
    Failed(error);
  }
}

TOutputFile::~TOutputFile() = default;

void TOutputFile::Write(std::string_view bytes) {
  try {
    FFile->WriteString(bytes);
  } catch (const EInOutError& error) {
    Failed(error);
  }
}

void TOutputFile::Commit() {
  try {
    FFile->Commit();
  } catch (const EInOutError& error) {
    Failed(error);
  }
}

void TOutputFile::Failed(const EInOutError& error) const {
  throw EInterchangeError("Soubor " + FPath + " nelze zapsat: " + error.what());
}

void ThrowWriteFailure(const std::string& path, int error) {
  throw EInterchangeError("Soubor " + path + " nelze zapsat: " + InOutErrorFromErrno(error).what());
}
