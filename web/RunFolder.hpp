#pragma once
// The run folder in the browser's file system: bin/ (the work folder) and the
// folders of the user's files beside it. The page makes it (page-facts.js).

namespace pixelmoor {

inline constexpr const char* kRunFolder = "/run";

}  // namespace pixelmoor
