#!/usr/bin/env bash
# Sets up, builds and runs every test: the Release build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer with a short run of each fuzz target, the DOS
# program in DOSBox, the web page in headless Chromium, then the real-time run under
# ThreadSanitizer. It prints a line for each build and each group of tests with the time it
# took, the output of every failing test, and CTest's closing lines for each run; the whole
# output of the builds and runs stays in each build folder (build.log, ctest.log, bench.log,
# browser.log).
set -euo pipefail
cd "$(dirname "$0")"
# Nothing here reads standard input; without one, the first file opened would take its place.
exec </dev/null
tools/setup.sh
echo "=== formatting"
tools/check_format.sh
jobs=$(nproc)
# Debian's Python, which has the packages that setup.sh installs; the tests' scripts and CMake
# use it too.
python=/usr/bin/python3
# Ninja starts the next compile as soon as a core is free, across targets; a build folder
# made earlier keeps the generator it was made with.
export CMAKE_GENERATOR=Ninja

# compile FOLDER [CMAKE OPTION...] [-- TARGET...]: configures and builds, its whole output in
# FOLDER/build.log; when it ends, FOLDER/build.status holds its exit status and its time.
compile() {
    local dir=$1 options=() targets=() start=$SECONDS status=0
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
    [ $# -gt 0 ] && shift && targets=(--target "$@")
    mkdir -p "$dir"
    { cmake -S . -B "$dir" "${options[@]}" && cmake --build "$dir" -j"$jobs" "${targets[@]}"; } \
        >"$dir/build.log" 2>&1 || status=$?
    echo "$status $((SECONDS - start))" >"$dir/build.status.new"
    mv "$dir/build.status.new" "$dir/build.status"
}

# report_build NAME FOLDER: waits for the build's end, then prints its time, or its output and
# stops the command.
report_build() {
    local name=$1 dir=$2 start=$SECONDS status seconds
    while [ ! -e "$dir/build.status" ]; do
        if ! kill -0 "$background" 2>/dev/null && [ ! -e "$dir/build.status" ]; then
            echo "=== $name build never ended (its output is in $dir/build.log)"
            exit 1
        fi
        sleep 1
    done
    read -r status seconds <"$dir/build.status"
    if [ "$status" -ne 0 ]; then
        cat "$dir/build.log"
        echo "=== $name build failed (the output above is in $dir/build.log)"
        exit 1
    fi
    local waited=$((SECONDS - start))
    if [ "$waited" -gt 1 ]; then
        echo "=== $name build: done in $seconds s, in the background; waited $waited s for it"
    else
        echo "=== $name build: done in $seconds s, in the background"
    fi
}

# build NAME FOLDER [CMAKE OPTION...] [-- TARGET...]: configures and builds, quietly unless it
# fails.
build() {
    local name=$1
    shift
    rm -f "$1/build.status"
    compile "$@"
    local status seconds
    read -r status seconds <"$1/build.status"
    if [ "$status" -ne 0 ]; then
        cat "$1/build.log"
        echo "=== $name build failed (the output above is in $1/build.log)"
        exit 1
    fi
    echo "=== $name build: done in $seconds s"
}

# run_tests NAME FOLDER [CTEST OPTION...]: runs CTest and prints its summary; a failing run
# ends the test command, so that its closing lines are the last ones.
run_tests() {
    local name=$1 dir=$2 start=$SECONDS
    shift 2
    echo "=== $name tests"
    local ctest_status=0
    ctest --test-dir "$dir" --output-on-failure --output-junit ctest-junit.xml --timeout 600 "$@" \
        >"$dir/ctest.log" 2>&1 || ctest_status=$?
    "$python" tools/ctest_summary.py "$dir" || cat "$dir/ctest.log"
    [ "$ctest_status" -eq 0 ] || exit "$ctest_status"
    echo "=== $name tests: done in $((SECONDS - start)) s"
}

# The host builds link with lld, which takes a fraction of ld's time over the sanitizers' big
# test binaries.
lld=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)

# The other builds, one after the other at the idle priority, beside the Release build and
# the steps after it: they take the time that those leave idle, above all the DOSBox and
# browser runs, which keep real time and use about a core of the two. Each step that needs a
# build waits for it.
background_folders=(build-test-dos build-test-web build-test-asan build-test-tsan)
for dir in "${background_folders[@]}"; do rm -f "$dir/build.status"; done
# In a process group of its own (job control), so that an early end stops it whole.
set -m
(
    chrt --idle -p 0 "$BASHPID" >/dev/null
    # ZORV.EXE, the DOS program, and the web page, each built with its own compiler.
    compile build-test-dos -DCMAKE_TOOLCHAIN_FILE=platform/dos/toolchain.cmake
    compile build-test-web -DCMAKE_BUILD_TYPE=Release -DZORV_WEB_AUDIO_TAP=ON \
        -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    # The same tests under AddressSanitizer and UndefinedBehaviorSanitizer, built with clang:
    # the same build, its libraries instrumented for libFuzzer too, runs each fuzz target for a
    # fixed number of inputs (the label "fuzz").
    compile build-test-asan -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DZORV_SANITIZE=ON -DZORV_FUZZ=ON -DZORV_BENCH=OFF "${lld[@]}"
    # The real-time runs under ThreadSanitizer: their binaries only.
    compile build-test-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_TSAN=ON "${lld[@]}" \
        -- test_tsan test_faults_window test_window_end_to_end
) &
background=$!
set +m
trap 'kill -- -"$background" 2>/dev/null || true' EXIT

build release build-test-release -DCMAKE_BUILD_TYPE=Release "${lld[@]}"

run_tests release build-test-release -j"$jobs"

# The DOS program in DOSBox under Xvfb against the Release build's headless runs: its
# pictures, timings, files and the machine it leaves (the bench's passed checks stay in its
# log; what it measured, its sessions and failures show), then its sound. Each keeps real time
# and takes what it needs of a core, so they run one after the other.
report_build dos build-test-dos
echo "=== DOSBox bench"
start=$SECONDS
bench_status=0
"$python" tests/dos/dosbox_bench.py build-test-dos build-test-release/zorv build-test-dos/bench \
    >build-test-dos/bench.log 2>&1 || bench_status=$?
grep -Ev '^(ok |--- [^:]+$)' build-test-dos/bench.log || true
if [ "$bench_status" -ne 0 ]; then
    echo "=== DOSBox bench failed (its whole output is in build-test-dos/bench.log)"
    exit "$bench_status"
fi
echo "=== DOSBox sound"
"$python" tests/dos_sound/dos_sound_test.py build-test-dos build-test-release/zorv-render
echo "=== DOSBox bench and sound: done in $((SECONDS - start)) s"

# The web page in headless Chromium against the Release build's zorv; the node test runner's
# summary is printed, and all its output on a failure.
report_build web build-test-web
echo "=== browser tests"
start=$SECONDS
if ! tests/web/run_browser_tests.sh build-test-release >build-test-web/browser.log 2>&1; then
    cat build-test-web/browser.log
    echo "=== browser tests failed (the output above is in build-test-web/browser.log)"
    exit 1
fi
grep '^# ' build-test-web/browser.log
echo "=== browser tests: done in $((SECONDS - start)) s"

report_build asan build-test-asan
run_tests asan build-test-asan -j"$jobs"

# The real-time runs (program thread, timer thread, audio and presentation; then the window
# with SDL's threads; then the window's recordings with their queue and encoder's thread)
# under ThreadSanitizer, which stops them at the first data race.
report_build tsan build-test-tsan
run_tests tsan build-test-tsan \
    -R '^(RealTimeRunTest[.].*|faults[.]window_ends|window_recording_threads)$' -j"$jobs"
