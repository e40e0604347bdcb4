#pragma once
// The companion's failures in plain words: one line, no code address.

#include <exception>
#include <string>

namespace app {

// The path as people on this system write it: with its own folder separator.
std::string ShownPath(const std::string& path);

// Line breaks become spaces, and control bytes "\xHH", so that a text stays one line.
std::string OneLineText(const std::string& text);

// What went wrong, in one line, naming the file or folder a system failure was about.
std::string PlainFailureText(const std::exception_ptr& failure);

}  // namespace app
