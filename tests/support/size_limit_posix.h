#pragma once
// Writes run under a small limit on file sizes, so that they fail part way, or their writer
// dies part way. POSIX only.

#include <cstddef>
#include <functional>

namespace testing_support {

inline constexpr std::size_t kFileSizeLimit = 4096;

enum class PastTheLimit {
  WriteFails,     // SIGXFSZ ignored: the write fails with EFBIG
  WriterIsKilled  // SIGXFSZ at its default, in a child process
};

// Runs `write` with files limited to kFileSizeLimit bytes. Returns what `write` returns, or
// for a killed writer the signal that ended it (-1 when it lived).
int RunBeyondTheSizeLimit(PastTheLimit outcome, const std::function<int()>& write);

}  // namespace testing_support
