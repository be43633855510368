#pragma once

#include <QRect>
#include <QSize>

#include "settings/geometry.h"

class QWidget;

namespace quorv {

// The screens as the windows see them: the primary screen and the virtual desktop spanning
// every monitor.
struct TScreens {
  QRect Primary;
  QRect VirtualDesktop;
};

[[nodiscard]] TScreens CurrentScreens();

// The rectangle to store for top-level `window`: its outer frame where the platform reports one
// (else its client rectangle); for a minimized window its last normal rectangle with the frame
// around it; for a maximized window the work area of its screen, which its frame fills.
[[nodiscard]] TGeometry StoredGeometry(const QWidget& window);

// The client size that gives top-level `window` the outer size of `geometry`, with the frame
// the window has now (none before the window manager has framed it). At least 1 x 1.
[[nodiscard]] QSize ClientSizeFor(const QWidget& window, const TGeometry& geometry);

// True once the window manager has put a frame around top-level `window`.
[[nodiscard]] bool HasFrame(const QWidget& window);

}  // namespace quorv
