#!/usr/bin/env bash
# Installs what is missing, builds Quorvwatch and starts it. The settings file quorv.ini is
# kept beside the executable, build/src/app/quorv.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORV_TESTS=OFF
cmake --build build --target quorv -j "$(nproc)"
exec build/src/app/quorv
