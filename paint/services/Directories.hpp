#pragma once
// Current directory and changing it. The checked form ends the program on
// failure; the try form returns the run-time error code (0 = success).
#include <string>

std::string GetDir();
void ChDir(const std::string& path);
int tryChDir(const std::string& path);
