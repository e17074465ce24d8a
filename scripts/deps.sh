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
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
}

# Usage: ensure_arm64_packages: what ensure_packages does for ARM64_PACKAGES, with
# arm64 first added to dpkg's architectures when it is not one yet.
ensure_arm64_packages() {
  if [ "$(dpkg --print-architecture)" != arm64 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "The arm64 libraries come as arm64 packages. Add the architecture and install them with:" >&2
      echo "  sudo dpkg --add-architecture arm64 && sudo apt-get update" >&2
      echo "  sudo apt-get install -y --no-install-recommends ${ARM64_PACKAGES[*]}" >&2
      exit 1
    fi
    dpkg --add-architecture arm64
  fi
  ensure_packages "${ARM64_PACKAGES[@]}"
}

BUILD_PACKAGES=(g++ make cmake pkg-config qt6-base-dev libxkbcommon-dev libgl-dev fonts-dejavu-core fonts-liberation2
                fonts-wqy-microhei
                libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libdeflate-dev libjpeg62-turbo-dev libgif-dev
                libfreetype-dev libfontconfig-dev xfonts-base libx11-dev)
E2E_PACKAGES=(xvfb xauth xclip xdotool imagemagick)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# What the converter's tests run: the programs that consume its output, time, and the
# tools whose pictures the decoders are checked against (netpbm, cjpeg, giflib's, Pillow's APNG reader).
CONSUMER_PACKAGES=(cc65 64tass dasm z80asm python3 python3-fonttools kbd nasm binutils-z80 gcc-avr avr-libc sdcc time xfonts-utils netpbm libjpeg-turbo-progs giflib-tools
                   python3-pil python3-lz4)
# The page (web/): emscripten builds the module, Debian's Chromium runs the
# parity test, driven through the DevTools protocol from python3 (websocket;
# Pillow makes the test's JPEG, GIF and BMP pictures).
WEB_PACKAGES=(emscripten chromium python3-websocket python3-pil)
# Debian's node does not look in /usr/share/nodejs, where emscripten's acorn is.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# The converter cross-built for arm64 and its tests run under qemu (scripts/test_arm64.sh):
# the cross compiler, the emulator, and the libraries it links as arm64 packages.
ARM64_PACKAGES=(g++-aarch64-linux-gnu qemu-user libpng-dev:arm64 libdeflate-dev:arm64 libjpeg62-turbo-dev:arm64
                libgif-dev:arm64 libfreetype-dev:arm64 zlib1g-dev:arm64 libbrotli-dev:arm64 libgtest-dev:arm64)

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/bitloom-runtime.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true
