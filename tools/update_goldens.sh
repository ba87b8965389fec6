#!/usr/bin/env bash
# Writes the golden screenshots of tests/golden/ anew from the program as
# it is built now. Run it only when a screen is meant to change, then look
# at every changed PNG before committing it.
#   tools/update_goldens.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target golden_tests tamrix -j 4
TAMRIX_UPDATE_GOLDENS=1 "$build/tests/golden_tests" --gtest_brief=1
git status --short tests/golden
