// Test helper: stores a fixed geometry in the settings file named by its one argument, as the
// main window does when it closes. Exits with 0 when it was written; otherwise prints the
// message and exits with 1.
#include <iostream>

#include "settings/geometry.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_geometry INI\n";
    return 2;
  }
  const quorv::TSettingsResult<void> written = quorv::WriteGeometry(argv[1], {1, 2, 3, 4});
  if (written) return 0;
  std::cout << written.Error().Text;
  return 1;
}
