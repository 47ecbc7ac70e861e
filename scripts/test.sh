#!/usr/bin/env bash
# Builds the release configuration with the tests and the test configuration (ASan + UBSan,
# checked array indexes), and runs four phases, the quickest verdict first:
#   quick (release)     every test but the physics checks, in the release build (on the
#                       objects scripts/run-example.sh already built there, if it ran), as
#                       soon as their binary is built, in one process of it per job;
#   quick (sanitizers)  the same tests in the test build, where a memory or undefined-behaviour
#                       fault that the release build passes over fails;
#   physics             the physics checks in the test build;
#   long physics        the physics checks in the release build, where the whole-run checks
#                       that take minutes under the sanitizers no longer skip themselves.
# Every phase runs whatever the one before it gave, each gets its verdict and its wall time
# (its build included), and the script fails at the end when any phase failed.
# RIVAX_TEST_FILTER=REGEX runs only the tests whose names match, in every phase.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
scripts/setup.sh test || exit 1
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
jobs=${RIVAX_JOBS:-$(nproc 2>/dev/null || echo 2)}
filter=()
[ -n "${RIVAX_TEST_FILTER:-}" ] && filter=(-R "$RIVAX_TEST_FILTER")
# A waiting OpenMP thread sleeps instead of spinning: on a machine with more threads than free
# cores a spinning thread takes the core that the thread it waits for needs.
export OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive}

script_start=$SECONDS
names=()
verdicts=()
times=()
failed=0

# "12m 05s" for a number of seconds.
minutes() {
    printf '%dm %02ds' $(($1 / 60)) $(($1 % 60))
}

# Records the verdict of one phase, from the status of the command that ran it and the
# second it started at.
verdict() {
    local name=$1 status=$2 start=$3 text
    if [ "$status" -eq 0 ]; then text=passed; else text=FAILED; failed=1; fi
    names+=("$name")
    verdicts+=("$text")
    times+=("$(minutes $((SECONDS - start)))")
    echo "Phase $name: $text in ${times[-1]} (${jobs} jobs; $(minutes $((SECONDS - script_start))) since the start)"
}

# Builds one configuration, the whole of it or only the target given after it ("" for all),
# saying how long it took; the status is the build's.
build() {
    local dir=$1 target=$2 start=$SECONDS status what
    shift 2
    what=$dir
    [ -n "$target" ] && what="$target in $dir"
    cmake -S . -B "$dir" "${generator[@]}" "$@" -DRIVAX_TESTS=ON >/dev/null &&
        cmake --build "$dir" --parallel "$jobs" ${target:+--target "$target"}
    status=$?
    if [ "$status" -eq 0 ]; then
        echo "Built $what in $(minutes $((SECONDS - start)))"
    else
        echo "The configuration in $dir did not build" >&2
    fi
    return "$status"
}

run_tests() {
    ctest --test-dir "$1" --output-on-failure -j "$jobs" "${filter[@]}" "${@:2}"
}

# The quick tests of the release build in as many processes of their binary as there are jobs
# (GoogleTest's shards) rather than a process per test: each process sets up what the tests
# share (the descriptions of the input files, the manual's tables) once, and the phase takes
# well under a minute where ctest's process per test took five on three jobs. The phases after
# it run a process per test, so a test that leans on what another left behind fails there.
# Each shard is stopped after 30 minutes, so that a test that hangs cannot hold the verdict.
run_shards() {
    local binary=$1/tests/rivax_tests filter i status=0 passed=0 count
    local -a pids=()
    filter=$(cat "$1/tests/rivax_tests.quick_filter") || return 1
    local logs
    logs=$(mktemp -d "${TMPDIR:-/tmp}/rivax-shards-XXXXXX") || return 1
    for ((i = 0; i < jobs; i++)); do
        GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$i timeout 1800 "$binary" --gtest_brief=1 \
            --gtest_filter="$filter" >"$logs/$i" 2>&1 &
        pids+=($!)
    done
    for ((i = 0; i < jobs; i++)); do
        if ! wait "${pids[$i]}"; then
            status=1
            echo "Shard $((i + 1)) of $jobs failed (a status of 124: stopped after 30 minutes):"
            # The engine's progress lines repeat by the thousand between the failures.
            awk 'function put() { if (n > 1) print last " (" n " times)"; else if (n) print last }
                 $0 == last { n++; next } { put(); last = $0; n = 1 } END { put() }' "$logs/$i"
        fi
        count=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$logs/$i")
        passed=$((passed + ${count:-0}))
    done
    rm -rf "$logs"
    echo "$passed quick tests passed in $jobs processes of rivax_tests"
    return "$status"
}

start=$SECONDS
release=(-DCMAKE_BUILD_TYPE=Release)
# The first verdict waits only for the binary of the quick tests; the physics checks' binary
# is built for the last phase. Until then CTest stands a placeholder test in for its tests.
if build build/release rivax_tests "${release[@]}"; then
    # A filter given by name goes through ctest, whose names it matches.
    if [ ${#filter[@]} -eq 0 ]; then
        run_shards build/release
    else
        run_tests build/release -LE physics -E '^rivax_physics_tests_NOT_BUILT$'
    fi
    verdict "quick (release)" $? "$start"
else
    verdict "quick (release)" 1 "$start"
fi

start=$SECONDS
test_built=0
if build build/test "" -DCMAKE_BUILD_TYPE=Debug -DRIVAX_SANITIZE=ON -DRIVAX_BOUNDS_CHECK=ON; then
    test_built=1
    run_tests build/test -LE physics
    verdict "quick (sanitizers)" $? "$start"
else
    verdict "quick (sanitizers)" 1 "$start"
fi

start=$SECONDS
if [ "$test_built" -eq 1 ]; then
    run_tests build/test -L physics
    verdict physics $? "$start"
else
    verdict physics 1 "$start"
fi

start=$SECONDS
if build build/release "" "${release[@]}"; then
    # The fast driver's three long comparisons run here too (seconds each in release).
    RIVAX_LONG_PHYSICS=1 run_tests build/release -L physics
    verdict "long physics" $? "$start"
else
    verdict "long physics" 1 "$start"
fi

echo "Summary ($jobs jobs, $(minutes $((SECONDS - script_start))) in all):"
for i in "${!names[@]}"; do
    echo "  ${names[$i]}: ${verdicts[$i]} in ${times[$i]}"
done
exit "$failed"
