#pragma once
// pik2bmp: name + ".PIK" in, name + ".bmp" out, every record painted in its
// index's colour on a white bitmap of the header's size.
#include <cstdio>
#include <string>

#include "ConsoleDialogue.hpp"

Conversion convertRasterToBmp(const std::string& name);

// The whole program: dialogue and conversion; returns the exit status.
int runPik2bmp(std::FILE* in, std::FILE* out, std::FILE* err);
