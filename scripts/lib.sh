# Shared steps of scripts/run and scripts/test. Source it; do not run it.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

log() { printf '\033[1m==> %s\033[0m\n' "$*"; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Debian packages from scripts/packages.txt that are not installed yet, installed in one go.
install_packages() {
    local wanted missing=()
    wanted=$(grep -v '^#' scripts/packages.txt | tr ' ' '\n' | sed '/^$/d')
    for p in $wanted; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if ! command -v node >/dev/null || ! command -v npm >/dev/null; then missing+=(nodejs npm); fi
    if [ ${#missing[@]} -gt 0 ]; then
        log "installing Debian packages: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# npm packages exactly as package-lock.json pins them, only when the lock changed.
install_npm() {
    if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
        log "installing npm packages (npm ci)"
        npm ci --no-audit --no-fund
    fi
}

build_ui() {
    log "building the front end (Vite)"
    npm run --silent build
}

# cmake_build DIR [cmake options...]
cmake_build() {
    local dir="$1"; shift
    local werror=OFF
    [ "${CI:-}" = "true" ] && werror=ON
    cmake -S . -B "$dir" -G Ninja -DNIMBARA_WERROR="$werror" "$@" >/dev/null
    ninja -C "$dir"
}

build_app() {
    log "building the host (CMake + Ninja)"
    cmake_build build -DCMAKE_BUILD_TYPE=Release
}
