#include "EditorState.hpp"

PointerState pointer;
EditorState editor;
