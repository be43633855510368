/*
 * Converts between a window's client area and its outer frame, so that a stored rectangle can
 * describe the whole window while resizing works on the client size. Both directions rest on
 * FrameMargins, whose result is zero while no frame is reported.
 */
#include "windows/window_geometry.h"

#include <algorithm>

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace quorv {
namespace {

// QRect's right and bottom lie one pixel inside the edge, which cancels out in the differences. A
// 300 x 200 frame at (0, 0) around a 284 x 161 client at (8, 31) gives 8, 31, 299 - 291 = 8 and
// 199 - 191 = 8.
QMargins FrameMargins(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

}  // namespace

TScreens CurrentScreens() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return {};
  return {primary->geometry(), primary->virtualGeometry()};
}

TGeometry StoredGeometry(const QWidget& window) {
  QRect outer = window.frameGeometry();
  if (window.isMinimized()) {
    outer = window.normalGeometry().marginsAdded(FrameMargins(window));
  } else if (const QScreen* screen = window.screen(); window.isMaximized() && screen != nullptr) {
    // A maximized frame fills the work area; the frame the platform reports for it can be
    // off by the border it no longer draws.
    outer = screen->availableGeometry();
  }
  return {outer.top(), outer.left(), outer.height(), outer.width()};
}

QSize ClientSizeFor(const QWidget& window, const TGeometry& geometry) {
  const QMargins frame = FrameMargins(window);
  return {std::max(1, geometry.Width - frame.left() - frame.right()),
          std::max(1, geometry.Height - frame.top() - frame.bottom())};
}

bool HasFrame(const QWidget& window) { return !FrameMargins(window).isNull(); }

}  // namespace quorv
