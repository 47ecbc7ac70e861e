#!/usr/bin/env bash
# Builds the test configuration (ASan + UBSan, checked array indexes) and the release
# configuration with the tests, and runs three phases: the quick one first (every test but the
# physics checks), so that a verdict comes in minutes; then the physics checks in the test
# build; then the physics checks in the release build, where the whole-run checks that take
# minutes under the sanitizers no longer skip themselves. Every phase runs whatever the one
# before it gave, each gets its verdict, and the script fails at the end when any phase failed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
scripts/setup.sh test || exit 1
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
jobs=${RIVAX_JOBS:-$(nproc 2>/dev/null || echo 2)}

names=()
verdicts=()
failed=0
# Records the verdict of one phase, from the status of the command that ran it.
verdict() {
    local name=$1 status=$2 text
    if [ "$status" -eq 0 ]; then text=passed; else text=FAILED; failed=1; fi
    names+=("$name")
    verdicts+=("$text")
    echo "Phase $name: $text"
}

build_test() {
    cmake -S . -B build/test "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DRIVAX_SANITIZE=ON \
        -DRIVAX_BOUNDS_CHECK=ON -DRIVAX_TESTS=ON >/dev/null &&
        cmake --build build/test --parallel "$jobs"
}
build_release() {
    cmake -S . -B build/release "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DRIVAX_TESTS=ON >/dev/null &&
        cmake --build build/release --parallel "$jobs"
}

if build_test; then
    ctest --test-dir build/test --output-on-failure -j "$jobs" -LE physics
    verdict quick $?
    ctest --test-dir build/test --output-on-failure -j "$jobs" -L physics
    verdict physics $?
else
    echo "The test configuration did not build" >&2
    verdict quick 1
    verdict physics 1
fi
if build_release; then
    # The fast driver's three long comparisons run here too (seconds each in release).
    RIVAX_LONG_PHYSICS=1 ctest --test-dir build/release -L physics --output-on-failure -j "$jobs"
    verdict "long physics" $?
else
    echo "The release configuration did not build" >&2
    verdict "long physics" 1
fi

echo "Summary:"
for i in "${!names[@]}"; do
    echo "  ${names[$i]}: ${verdicts[$i]}"
done
exit "$failed"
