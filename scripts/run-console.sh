#!/usr/bin/env bash
# Sets up a machine, builds the console and starts it. The first start installs packages and
# builds the console, which takes several minutes; later starts rebuild only what changed.
# When no service is configured (no ZV_API_BASE_URL and no base_url in settings.ini), the
# local stand-in service is started on 127.0.0.1:8787 (ZV_STAND_IN_PORT changes it) and the
# console talks to it.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "run-console: installing what is missing (Debian packages)"
bash scripts/install-deps.sh
echo "run-console: building the console (the first build takes several minutes)"
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc)" --target zv-console zv-stand-in-service

settings="${XDG_CONFIG_HOME:-$HOME/.config}/zv/zv-console/settings.ini"
stand_in_pid=""
if [ -z "${ZV_API_BASE_URL:-}" ] && ! grep -qs '^base_url=' "$settings"; then
  port="${ZV_STAND_IN_PORT:-8787}"
  echo "run-console: no service configured; starting the stand-in service on 127.0.0.1:$port"
  # The stand-in's messenger links point at this machine, so the demo opens nothing outside it.
  export ZV_TELEGRAM_LINK_DOMAIN="${ZV_TELEGRAM_LINK_DOMAIN:-localhost}"
  stand_in_log="build/release/stand-in-service.log"
  # It also takes printer jobs on 127.0.0.1:9100 and logs them; receipts go there.
  build/release/bin/zv-stand-in-service --port "$port" --printer-port "${ZV_STAND_IN_PRINTER_PORT:-9100}" \
    --demo-photos build/release/demo-photos \
    >"$stand_in_log" 2>&1 &
  stand_in_pid=$!
  trap 'kill "$stand_in_pid" 2>/dev/null || true' EXIT
  # The console starts only once the stand-in says it is serving; a taken port ends it at once.
  ready=""
  for _ in $(seq 1 300); do
    if grep -qs '\[StandIn\] serving' "$stand_in_log"; then
      ready=yes
      break
    fi
    kill -0 "$stand_in_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$ready" ]; then
    cat "$stand_in_log" >&2 || true
    echo "run-console: the stand-in service could not start on 127.0.0.1:$port (is the port taken?)." >&2
    echo "run-console: free the port, set ZV_STAND_IN_PORT to another port, or configure a service in $settings." >&2
    exit 1
  fi
  export ZV_API_BASE_URL="http://127.0.0.1:$port/api/v1/"
  export ZV_PRINTER_DEFAULT_ADDRESS="127.0.0.1"
  # The stand-in also draws the map tiles and answers place search, so the map stays on loopback.
  tiles="http://127.0.0.1:$port/tiles/{z}/{x}/{y}.png"
  export ZV_MAP_TILE_URL="${ZV_MAP_TILE_URL:-$tiles}"
  export ZV_GEOCODER_BASE_URL="${ZV_GEOCODER_BASE_URL:-http://127.0.0.1:$port/geo/}"
fi

echo "run-console: starting the console"
build/release/bin/zv-console "$@"
