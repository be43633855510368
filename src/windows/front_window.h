#pragma once

class QWidget;

namespace quorv {

// Raises the shown `window` above the other windows and makes it the active one where the
// system allows it. A window with Qt::WindowStaysOnTopHint stays above windows without it.
//
// On Windows this goes through the system's own calls (front_window_win32.cpp): SetWindowPos
// puts the window in front, HWND_TOPMOST when it stays on top, and SetForegroundWindow makes
// it active. Windows refuses the latter to a program in the background, and then the window
// still comes up in front and its taskbar button flashes until the user turns to it.
void BringToFront(QWidget& window);

}  // namespace quorv
