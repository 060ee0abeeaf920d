#!/usr/bin/env bash
# Sets up, builds and runs every test: the Release build and its tests, the DOS program in
# DOSBox, the web page in headless Chromium, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer with a short run of each fuzz target, then the real-time runs
# under ThreadSanitizer; the builds after the first run in the background. It prints a line for
# each build and each group of tests with the time it took, the output of every failing test,
# and CTest's closing lines for each run; the whole output of the builds and runs stays in each
# build folder (build.log, ctest.log, bench.log, browser.log).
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
# FOLDER/build.log.
compile() {
    local dir=$1 options=() targets=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
    [ $# -gt 0 ] && shift && targets=(--target "$@")
    mkdir -p "$dir"
    { cmake -S . -B "$dir" "${options[@]}" && cmake --build "$dir" -j"$jobs" "${targets[@]}"; } \
        >"$dir/build.log" 2>&1
}

# check FOLDER [CTEST OPTION...]: runs CTest, its output in FOLDER/ctest.log and its results in
# FOLDER/ctest-junit.xml.
check() {
    local dir=$1
    shift
    ctest --test-dir "$dir" --output-on-failure --output-junit ctest-junit.xml --timeout 600 "$@" \
        >"$dir/ctest.log" 2>&1
}

# ended FILE STEP...: runs a step in the background, then writes its status and time to FILE.
ended() {
    local file=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    echo "$status $((SECONDS - start))" >"$file.new"
    mv "$file.new" "$file"
}

# built FOLDER: whether the build in the background succeeded.
built() {
    local status
    read -r status _ <"$1/build.status"
    [ "$status" -eq 0 ]
}

# await FILE: waits for the background's step that writes FILE; sets status, seconds and
# waited_note (how long the command waited for it, when it did).
await() {
    local start=$SECONDS
    while [ ! -e "$1" ]; do
        if ! kill -0 "$background" 2>/dev/null && [ ! -e "$1" ]; then
            echo "=== the steps in the background ended before $1"
            exit 1
        fi
        sleep 1
    done
    read -r status seconds <"$1"
    waited_note=""
    [ $((SECONDS - start)) -le 1 ] || waited_note="; waited $((SECONDS - start)) s for it"
}

# failed_build NAME FOLDER: prints the build's output and ends the command.
failed_build() {
    cat "$2/build.log"
    echo "=== $1 build failed (the output above is in $2/build.log)"
    exit 1
}

# build NAME FOLDER [CMAKE OPTION...] [-- TARGET...]: configures and builds, quietly unless it
# fails.
build() {
    local name=$1 dir=$2 start=$SECONDS
    shift
    compile "$@" || failed_build "$name" "$dir"
    echo "=== $name build: done in $((SECONDS - start)) s"
}

# report_build NAME FOLDER: waits for a build in the background, then prints its time, or its
# output and ends the command.
report_build() {
    await "$2/build.status"
    [ "$status" -eq 0 ] || failed_build "$1" "$2"
    echo "=== $1 build: done in $seconds s, in the background$waited_note"
}

# summarise FOLDER STATUS: prints a CTest run's summary; a failing run ends the test command, so
# that its closing lines are the last ones.
summarise() {
    "$python" tools/ctest_summary.py "$1" || cat "$1/ctest.log"
    [ "$2" -eq 0 ] || exit "$2"
}

# run_tests NAME FOLDER [CTEST OPTION...]: runs CTest and prints its summary.
run_tests() {
    local name=$1 dir=$2 start=$SECONDS status=0
    shift 2
    echo "=== $name tests"
    check "$dir" "$@" || status=$?
    summarise "$dir" "$status"
    echo "=== $name tests: done in $((SECONDS - start)) s"
}

# report_tests NAME FOLDER: waits for a CTest run in the background and prints its summary.
report_tests() {
    echo "=== $1 tests"
    await "$2/ctest.status"
    summarise "$2" "$status"
    echo "=== $1 tests: done in $seconds s, in the background$waited_note"
}

# The host builds link with lld, which takes a fraction of ld's time over the sanitizers' big
# test binaries.
lld=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)

# The other builds, one after the other at the idle priority, beside the Release build and
# the steps after it: they take the time that those leave idle, above all the DOSBox and
# browser runs, which keep real time and use about a core of the two. The fuzz runs, which
# only take time, go there too. Each step that needs one of these waits for it.
rm -f build-test-{dos,web,asan,tsan}/build.status build-test-asan/fuzz/ctest.status
# In a process group of its own (job control), so that an early end stops it whole.
set -m
(
    chrt --idle -p 0 "$BASHPID" >/dev/null
    # ZORV.EXE, the DOS program, and the web page, each built with its own compiler.
    ended build-test-dos/build.status \
        compile build-test-dos -DCMAKE_TOOLCHAIN_FILE=platform/dos/toolchain.cmake
    ended build-test-web/build.status \
        compile build-test-web -DCMAKE_BUILD_TYPE=Release -DZORV_WEB_AUDIO_TAP=ON \
        -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    # The same tests under AddressSanitizer and UndefinedBehaviorSanitizer, built with clang:
    # the same build, its libraries instrumented for libFuzzer too, runs each fuzz target for a
    # fixed number of inputs (the tests of fuzz/).
    ended build-test-asan/build.status \
        compile build-test-asan -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DZORV_SANITIZE=ON -DZORV_FUZZ=ON -DZORV_BENCH=OFF "${lld[@]}"
    # The real-time runs under ThreadSanitizer: their binaries only, built with GCC, so that
    # every library of the host's is held to both compilers' warnings.
    ended build-test-tsan/build.status \
        compile build-test-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=gcc \
        -DCMAKE_CXX_COMPILER=g++ -DZORV_TSAN=ON "${lld[@]}" \
        -- test_tsan test_faults_window test_window_end_to_end
    # Last, as the command needs them last: what the steps in front leave of the cores.
    if built build-test-asan; then
        ended build-test-asan/fuzz/ctest.status check build-test-asan/fuzz -j"$jobs"
    fi
) &
background=$!
set +m
trap 'kill -- -"$background" 2>/dev/null || true' EXIT
# A signal ends the command through its exit, so that the background ends with it.
trap 'exit 130' INT
trap 'exit 143' TERM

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
run_tests asan build-test-asan -LE fuzz -j"$jobs"

# The real-time runs (program thread, timer thread, audio and presentation; then the window
# with SDL's threads; then the window's recordings with their queue and encoder's thread)
# under ThreadSanitizer, which stops them at the first data race.
report_build tsan build-test-tsan
run_tests tsan build-test-tsan \
    -R '^(RealTimeRunTest[.].*|faults[.]window_ends|window_recording_threads)$' -j"$jobs"

report_tests "asan fuzz" build-test-asan/fuzz
