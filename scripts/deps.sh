# shellcheck shell=bash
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
# llvm-symbolizer (llvm), which names the functions in sanitizer reports that
# tests/tsan.supp matches, the test framework and its mocks, the formatter and
# clang-tidy, the locale sources from which the panel tests build a German
# locale, and the readers and print scheduler that check what the program wrote.
TEST_PACKAGES=(clang libclang-rt-14-dev llvm libgtest-dev libgmock-dev clang-format clang-tidy
    python3 iproute2 python3-openpyxl python3-docx poppler-utils cups locales)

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

# The compile options of the build folder `build`, which run.sh, test.sh and
# the other scripts share: only whether the tests are built differs, so that
# one script's build does not make the other's compile everything again.
PLAIN_OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNIFFER_WERROR=ON)

# Configures a build folder with the given options, every time: a folder that
# another script configured gets this script's options.
configure() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja --log-level=NOTICE "$@"
}
