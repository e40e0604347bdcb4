#pragma once
// A handle of the OS seam, closed at the end of the scope.

#include "os/os.h"

namespace testing_support {

class Opened {
 public:
  explicit Opened(os::Handle handle) : handle_(handle) {}
  ~Opened() {
    if (Valid()) os::FileClose(handle_);
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  os::Handle Get() const { return handle_; }
  bool Valid() const { return handle_ != os::kInvalidHandle; }

 private:
  os::Handle handle_;
};

}  // namespace testing_support
