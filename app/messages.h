#pragma once

#include <string>

#include "app/settings.h"

namespace app {

inline constexpr const char* kCaption = "Baleworth";

// A failure: an error box, or with /Silent a line on standard error.
void ShowError(const TRunSettings& settings, const std::string& text);
// The help text: an information box, or with /Silent a line on standard output.
void ShowText(const TRunSettings& settings, const std::string& text);

}  // namespace app
