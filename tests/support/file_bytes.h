#pragma once
// Plain file access for tests, independent of the code under test.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const std::string& path);
void WriteAll(const std::string& path, const Bytes& bytes);
void WriteAll(const std::string& path, const std::string& text);
Bytes ToBytes(const std::string& text);
// Bytes that zlib cannot shrink, the same for the same seed.
Bytes RandomBytes(std::size_t count, unsigned seed = 1);

}  // namespace testing_support
