#!/usr/bin/env bash
# Installs every Debian package the console, its tests and its tools need. Safe to run again.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang-16 libclang-rt-16-dev llvm-16 mold lld-16 pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-websockets-dev qt6-httpserver-dev
  qt6-svg-dev qt6-charts-dev qt6-multimedia-dev qt6-positioning-dev qt6-tools-dev
  libqt6opengl6-dev qt6-translations-l10n
  qcoro-qt6-dev qtkeychain-qt6-dev
  libzint-dev libzxing-dev librlottie-dev libzip-dev libcups2-dev
  cups cups-daemon cups-client
  libgtest-dev libgmock-dev libbenchmark-dev poppler-utils unzip
  libxlsxwriter-dev libreoffice-calc-nogui
  libicu-dev libcurl4-openssl-dev libxcb1-dev libjpeg62-turbo-dev
  fonts-noto-core fonts-noto-color-emoji
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
