#pragma once
// The stream family: read, write, seek from the beginning, the current position or the end,
// and get and set the size. Counts and positions follow the archive's 32-bit world, but
// positions are kept in 64 bits so that no arithmetic on them can overflow.

#include <cstdint>

namespace rtl {

enum class SeekOrigin { Beginning = 0, Current = 1, End = 2 };

class TStream {
 public:
  virtual ~TStream() = default;

  // Return the number of bytes moved; a failure gives a short count, never an exception.
  virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
  virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
  // Returns the new position, or -1 when the stream cannot move there.
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
  virtual std::int64_t Size();
  virtual void SetSize(std::int64_t newSize);

  std::int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Beginning); }

  // All or nothing: "Stream read error" / "Stream write error" on a short transfer.
  void ReadBuffer(void* buffer, std::int32_t count);
  void WriteBuffer(const void* buffer, std::int32_t count);
  // Moves to an absolute position, failing with the read error when the stream cannot.
  void SeekExactly(std::int64_t position);
};

}  // namespace rtl
