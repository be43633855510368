#include "windows/front_window.h"

#include <windows.h>

#include <QGuiApplication>
#include <QWidget>

namespace quorv {

void BringToFront(QWidget& window) {
  // Only the windows platform gives the widget a window of the system (not offscreen).
  if (QGuiApplication::platformName() != QLatin1String("windows")) {
    window.raise();
    window.activateWindow();
    return;
  }
  const auto handle = reinterpret_cast<HWND>(window.winId());
  const bool onTop = window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  ::SetWindowPos(handle, onTop ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (::SetForegroundWindow(handle)) return;
  FLASHWINFO flash{};
  flash.cbSize = sizeof flash;
  flash.hwnd = handle;
  flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
  ::FlashWindowEx(&flash);
}

}  // namespace quorv
