#!/usr/bin/env bash
# Sets up a machine, builds the console and starts it. When no service is configured
# (no ZV_API_BASE_URL and no base_url in settings.ini), the local stand-in service is
# started on 127.0.0.1:8787 and the console talks to it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build build/release -j "$(nproc)" --target zv-console zv-stand-in-service

settings="${XDG_CONFIG_HOME:-$HOME/.config}/zv/zv-console/settings.ini"
stand_in_pid=""
if [ -z "${ZV_API_BASE_URL:-}" ] && ! grep -qs '^base_url=' "$settings"; then
  build/release/bin/zv-stand-in-service --port 8787 &
  stand_in_pid=$!
  trap 'kill "$stand_in_pid" 2>/dev/null || true' EXIT
  export ZV_API_BASE_URL="http://127.0.0.1:8787/api/v1/"
fi

build/release/bin/zv-console "$@"
