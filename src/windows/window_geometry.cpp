#include "windows/window_geometry.h"

#include <algorithm>

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace quorv {
namespace {

QMargins FrameMargins(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  return {client.left() - frame.left(), client.top() - frame.top(),
          frame.right() - client.right(), frame.bottom() - client.bottom()};
}

}  // namespace

TScreens CurrentScreens() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return {};
  return {primary->geometry(), primary->virtualGeometry()};
}

TGeometry StoredGeometry(const QWidget& window) {
  const QRect outer = window.isMinimized()
                          ? window.normalGeometry().marginsAdded(FrameMargins(window))
                          : window.frameGeometry();
  return {outer.top(), outer.left(), outer.height(), outer.width()};
}

QSize ClientSizeFor(const QWidget& window, const TGeometry& geometry) {
  const QMargins frame = FrameMargins(window);
  return {std::max(1, geometry.Width - frame.left() - frame.right()),
          std::max(1, geometry.Height - frame.top() - frame.bottom())};
}

bool HasFrame(const QWidget& window) { return !FrameMargins(window).isNull(); }

}  // namespace quorv
