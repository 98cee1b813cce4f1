#!/usr/bin/env bash
# Installs what is missing, builds the plain and the sanitizer variants, runs
# every test in the plain and ASan builds and the engine's under TSan, fuzzes
# for a fixed time, and checks the formatting and clang-tidy's findings.
set -uo pipefail
cd "$(dirname "$0")" || exit 1
source scripts/deps.sh

FUZZ_SECONDS=${FUZZ_SECONDS:-30}
JOBS=$(nproc)
failed=()

step() {
    local name=$1
    shift
    echo "== $name"
    if ! "$@"; then
        failed+=("$name")
        return 1
    fi
}

run_tests() {
    local dir=$1
    shift
    (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 600 "$@")
}

# Each X_fuzz target grows a corpus of its own in the build folder, seeded
# from tests/fixtures/fuzz/X, which it only reads.
run_fuzzers() {
    local dir=$1 status=0 pids=() target name
    for target in "$dir"/tests/fuzz/*_fuzz; do
        name=$(basename "$target" _fuzz)
        mkdir -p "$dir/fuzz-corpus/$name"
        "$target" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
            "$dir/fuzz-corpus/$name" "tests/fixtures/fuzz/$name" >"$dir/fuzz-$name.log" 2>&1 &
        pids+=("$!:$name")
    done
    for entry in "${pids[@]}"; do
        if wait "${entry%%:*}"; then
            echo "fuzz ${entry#*:}: clean ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/fuzz-${entry#*:}.log" | grep -o '[0-9]*$') runs)"
        else
            echo "fuzz ${entry#*:}: FAILED"
            tail -n 60 "$dir/fuzz-${entry#*:}.log"
            status=1
        fi
    done
    return $status
}

check_format() {
    local files
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
    clang-format --dry-run --Werror "${files[@]}"
}

# clang-tidy with the repo's .clang-tidy over our own sources and headers;
# the files the build generates are not ours to tidy.
check_tidy() {
    local own="^$PWD/(capture|platform|app|tests|bench)/"
    run-clang-tidy -p build -quiet -j "$JOBS" -header-filter="$own" "$own" >build/tidy.log 2>&1 || {
        grep -E 'warning:|error:' build/tidy.log | sort -u
        return 1
    }
}

step "install" ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" || exit 1

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if step "configure plain" configure build "${PLAIN_OPTIONS[@]}" -DBUILD_TESTING=ON &&
    step "build plain" ninja -C build; then
    step "test plain" run_tests build
    step "tidy" check_tidy
fi

if step "configure asan" configure build-asan -DCMAKE_BUILD_TYPE=Debug -DSNIFFER_WERROR=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DSNIFFER_SANITIZE=address,undefined -DSNIFFER_FUZZ=ON &&
    step "build asan" ninja -C build-asan; then
    step "test asan" run_tests build-asan
    step "fuzz" run_fuzzers build-asan
fi

# The capture engine and its thread class once more under ThreadSanitizer.
# Qt is not built with it: tests/tsan.supp hides what it reports inside Qt.
if step "configure tsan" configure build-tsan -DCMAKE_BUILD_TYPE=Debug -DSNIFFER_WERROR=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DSNIFFER_SANITIZE=thread &&
    step "build tsan" ninja -C build-tsan; then
    # The capture tests also run the program as a user who may not read the
    # checkout (under /root, say): the suppressions go where every user can.
    tsan_supp=$(mktemp -p /tmp --suffix=.supp sniffer-tsan.XXXXXX)
    trap 'rm -f "$tsan_supp"' EXIT
    install -m 644 tests/tsan.supp "$tsan_supp"
    export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$tsan_supp:halt_on_error=1}
    step "test tsan" run_tests build-tsan -L 'engine|capture'
    step "test tsan thread" run_tests build-tsan -R '^Thread\.'
fi

step "format" check_format

if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "All checks passed."
