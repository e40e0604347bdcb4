#pragma once
// The largest single block taken through operator new while a watch lives: how a test sees
// that a parser made no image, buffer or table larger than its input can back.

#include <cstddef>

namespace largest_allocation {

class Watch {
 public:
  Watch();
  ~Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  std::size_t Largest() const;
};

}  // namespace largest_allocation
