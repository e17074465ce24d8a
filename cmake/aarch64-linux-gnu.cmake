# Cross-build for 64-bit ARM Linux (a Raspberry Pi 3, 4 or 5 with a 64-bit
# system) on a Debian x86-64 machine: Debian's cross compiler, the arm64
# libraries through multiarch (scripts/deps.sh, ARM64_PACKAGES), and qemu to run
# what the build runs (the test lists) and the tests.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DBITLOOM_GUI=OFF -DBITLOOM_BENCH=OFF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Libraries, headers and CMake packages from the arm64 multiarch folders
# (/usr/lib/aarch64-linux-gnu), never the host's; programs are the host's.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu /usr/include/x86_64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
