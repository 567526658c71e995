#pragma once
#include <string>

// The name to open for reading: path itself when it exists; otherwise the one
// entry of its folder whose name equals the base name ignoring ASCII case
// (files named on a case-blind system, such as cat.PIK opened as cat.pik).
// With no match, or several, path itself.
std::string resolveIgnoringCase(const std::string& path);
