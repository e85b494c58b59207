#!/usr/bin/env bash
# Installs what is missing, builds the editor (Release, in build/) and starts it.
# Usage: ./run.sh [file]
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

orvek_install_packages
orvek_configure build -DCMAKE_BUILD_TYPE=Release
cmake --build build --target VelmoraStyleArdeno

exec build/VelmoraStyleArdeno "$@"
