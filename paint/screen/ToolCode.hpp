#pragma once
#include <cstdint>

namespace pixelmoor {

// The painting tools. The values are the numbers drawings and the stroke log
// store, so they never change; a new tool takes the next free one.
enum class Tool : std::uint8_t { None = 0, Pen = 1, Spray = 2, Fill = 3, Eraser = 4, Brush = 5 };

// The number a file stores for the tool.
constexpr int toolCode(Tool t) { return int(t); }

}  // namespace pixelmoor
