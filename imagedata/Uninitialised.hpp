#pragma once
// Buffers about to be overwritten whole: left unset rather than zeroed, as
// std::make_unique_for_overwrite gives them (which the browser build's standard
// library lacks).
#include <cstddef>
#include <memory>

namespace pixelmoor {

template <typename T>
std::unique_ptr<T[]> uninitialised(std::size_t n) {
    return std::unique_ptr<T[]>(new T[n]);
}

}  // namespace pixelmoor
