// The file this process was started from, opened once at start-up and held: what the
// install and the hand-off copy is the image that runs, whatever is later put at its name.
#pragma once

#include <windows.h>

#include <mutex>

#include "platform/win32/unique_handle.h"

namespace platform {

class RunningImageFile {
 public:
  // Opens the file the image is mapped from and keeps it only when its headers are the
  // ones the loader mapped; a file put at the name before this ran is never taken for it.
  RunningImageFile();

  // The held handle, or null when the file could not be opened or is not the image.
  HANDLE handle() const { return file_.Get(); }

  // Copies through the held handle move its one file pointer: one reader at a time.
  std::mutex& reading() { return reading_; }

 private:
  win32::UniqueHandle file_;
  std::mutex reading_;
};

}  // namespace platform
