// Shots of the display as PNG files.
#pragma once
#include <string>

#include "platform/host/output/presentation.h"

namespace host {

// Writes the picture as an 8-bit RGB PNG; false with the reason in error on failure.
bool WritePng(const std::string& path, const Presentation& picture, std::string& error);

} // namespace host
