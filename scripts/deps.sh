# Sourced by run.sh and test.sh: installs the Debian packages that are missing.
# Usage: ensure_packages PACKAGE...
ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(g++ make cmake pkg-config qt6-base-dev libxkbcommon-dev libgl-dev fonts-dejavu-core fonts-liberation2
                fonts-wqy-microhei
                libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libdeflate-dev libjpeg62-turbo-dev libgif-dev
                libfreetype-dev xfonts-base libx11-dev)
E2E_PACKAGES=(xvfb xauth xclip xdotool imagemagick)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# What the converter's tests run: the programs that consume its output, time, and the
# tools whose pictures the decoders are checked against (netpbm, cjpeg, giflib's, Pillow's APNG reader).
CONSUMER_PACKAGES=(cc65 64tass python3 python3-fonttools kbd nasm binutils-z80 gcc-avr avr-libc sdcc time xfonts-utils netpbm libjpeg-turbo-progs giflib-tools
                   python3-pil)

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/bitloom-runtime.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true
