/*
 * Raises the window first and then activates it, through Qt alone.
 */
#include "windows/front_window.h"

#include <QWidget>

namespace quorv {

void BringToFront(QWidget& window) {
  window.raise();
  window.activateWindow();
}

}  // namespace quorv
