#pragma once

#include <string>

namespace os::posix {

// Maps a path spelt the Windows way to the name of an existing file where one matches:
// "\" becomes "/", and a component that does not exist as spelt resolves to the entry of
// its folder that differs only in ASCII letter case. Components that match nothing keep
// the spelling asked for, so new files get exactly that name.
std::string ResolveNativePath(const std::string& path);

}  // namespace os::posix
