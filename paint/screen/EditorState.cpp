/*
 * Defines the single pointer and editor records that the program shares.
 */
#include "EditorState.hpp"

namespace pixelmoor {

PointerState pointer;
EditorState editor;

}  // namespace pixelmoor
