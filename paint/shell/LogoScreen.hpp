#pragma once

namespace pixelmoor {
// The logo screen: picture, border and start button; returns after a click on
// the button (or when the window is closed), with the screen cleared.
void showLogoScreen();

}  // namespace pixelmoor
