#pragma once
// Current directory and changing it. The checked form ends the program on
// failure; the try form returns why it failed (None on success).
#include <string>

#include "IoErrors.hpp"

std::string GetDir();
void ChDir(const std::string& path);
IoError tryChDir(const std::string& path);
