#pragma once
// Waiting and clock-seeded random numbers.
#include <cstdint>

// Shows the screen and waits ms milliseconds, at least until the next clock tick.
void Delay(unsigned ms);
// Seeds the generator from the clock (hundredths of a second) mixed with a count
// of seeds, so two seeds within the same clock reading still differ.
void Randomize();
// An integer 0 .. n - 1 with equal chances; 0 when n <= 0.
int Random(int n);
// Seeds the generator with a known value (tests).
void setRandomSeed(std::uint64_t seed);
