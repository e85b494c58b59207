#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Sourced by run.sh and test.sh; safe to run again (it only asks apt-get when needed).
set -euo pipefail

orvek_packages=(
    cmake ninja-build g++ pkg-config
    juce-modules-source
    libcurl4-openssl-dev zlib1g-dev libpng-dev libjpeg-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core fonts-symbola
    python3 python3-mido openssl openbox
)

orvek_missing_packages()
{
    local missing=()
    for p in "${orvek_packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    echo "${missing[@]:-}"
}

orvek_install_packages()
{
    local missing
    missing=$(orvek_missing_packages)
    [ -z "$missing" ] && return 0

    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo="sudo"
        else
            echo "These packages are missing and installing them needs root or sudo: $missing" >&2
            return 1
        fi
    fi

    echo "Installing: $missing"
    $sudo apt-get update
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
}

orvek_configure()
{
    # $1 = build folder, rest = extra cmake arguments
    local dir=$1; shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S . -B "$dir" -G Ninja "$@"
    fi
}
