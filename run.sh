#!/usr/bin/env bash
# Installs what is missing, builds the editor (Release, in build/) and starts it.
# Usage: ./run.sh [file]
set -euo pipefail

# The program opens only absolute paths; a file named from the caller's folder becomes one
# before the folder changes.
args=()
for arg in "$@"; do
    if [[ -n "$arg" && "$arg" != /* && -e "$arg" ]]; then
        arg="$PWD/$arg"
    fi
    args+=("$arg")
done

cd "$(dirname "$0")"
source scripts/setup.sh

orvek_install_packages
orvek_configure build -DCMAKE_BUILD_TYPE=Release
cmake --build build --target VelmoraStyleArdeno

exec build/VelmoraStyleArdeno "${args[@]+"${args[@]}"}"
