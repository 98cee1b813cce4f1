# Debian packages the project needs, and a helper that installs the missing ones.
# Sourced by run.sh and test.sh.

# What building and running the program needs.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libpcap-dev libxlsxwriter-dev
    libzip-dev libcap2-bin fonts-liberation2)

# The benchmarks: tcpdump is the peer the capture benchmarks compare with
# (the summary's peer is the system's awk), Xvfb the virtual display of the
# window's burst.
BENCH_PACKAGES=(tcpdump xvfb x11-utils)

# Pictures of the window on a virtual display (scripts/screenshots.sh).
SCREENSHOT_PACKAGES=(xvfb xdotool x11-apps x11-utils netpbm)

# What the tests need on top: a second compiler with sanitizers and libFuzzer,
# the test framework, the formatter and clang-tidy.
TEST_PACKAGES=(clang libclang-rt-14-dev libgtest-dev clang-format clang-tidy python3 iproute2
    python3-openpyxl python3-docx poppler-utils cups printer-driver-cups-pdf)

# Installs those of the given packages that are not installed yet; touches
# apt only when something is missing.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures a build folder once; later runs leave it to ninja to re-run cmake
# when a CMakeLists.txt changes.
configure() {
    local dir=$1
    shift
    [ -f "$dir/build.ninja" ] && return 0
    cmake -S . -B "$dir" -G Ninja "$@"
}
