#pragma once
// Plain file access for tests, independent of the code under test.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// Held while ReadAll or WriteAll has a file open, and while a child process starts: on Windows
// a child inherits the test's open file handles, and one that kept an input open for writing
// would make the tool's own open of it fail with a sharing violation.
std::mutex& OpenTestFileLock();

Bytes ReadAll(const std::string& path);
void WriteAll(const std::string& path, const Bytes& bytes);
void WriteAll(const std::string& path, const std::string& text);
Bytes ToBytes(const std::string& text);
// Bytes that zlib cannot shrink, the same for the same seed.
Bytes RandomBytes(std::size_t count, unsigned seed = 1);

}  // namespace testing_support
