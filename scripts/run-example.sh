#!/usr/bin/env bash
# Builds the engine (release) and runs it on a scratch copy of an example
# project (examples/channel unless another directory is given; a relative
# one is taken from where the script is called), showing the residual lines
# of the log as the iterations go.
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
root=$PWD
if [ $# -gt 1 ]; then
    echo "usage: $0 [DIR]" >&2
    exit 2
fi
if [ $# -eq 1 ]; then
    case $1 in /*) example=$1 ;; *) example=$here/$1 ;; esac
else
    example=$root/examples/channel
fi
# Refused before anything is built or copied, so nothing is left behind.
if [ ! -d "$example" ] || [ ! -f "$example/control" ]; then
    echo "No project in $example: a project directory holds at least 'control'" >&2
    exit 1
fi
scripts/setup.sh example
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build/release "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DRIVAX_TESTS=OFF >/dev/null
cmake --build build/release --parallel "${RIVAX_JOBS:-$(nproc 2>/dev/null || echo 2)}"
work=$(mktemp -d "${TMPDIR:-/tmp}/rivax-example-XXXXXX")
# Until the engine has run there is no log worth keeping: a failed copy
# leaves nothing behind.
trap 'rm -rf "$work"' EXIT
cp -r "$example"/. "$work"/
echo "Running rivax in $work (a copy of $example)"

# The stage that last wrote each result file: the sediment stage of a
# two-stage project replaces some of the flow stage's files.
declare -A written_by=()
stage_name="the flow stage"

# Runs the engine once in the scratch copy; ends the script on a failure.
run_stage() {
    local stamp="$work/.stage-start"
    : >"$stamp"
    echo "Residual lines: Iter: <outer iteration>, Resid: <U> <V> <W> <pressure correction> <k> <epsilon>"
    echo "  (the scaled residual of each equation, summed over the cells; the flow has converged when all six are below 0.001)"
    # The engine's own status texts go to a file: on a terminal they rewrite
    # one line, which the residual lines below would cut into. The log's
    # warnings are shown with the residual lines: a run's warning is meant for
    # the one who started it.
    (cd "$work" && exec "$root/build/release/rivax" >"$work/status.txt") &
    local engine=$!
    trap - EXIT
    tail --pid="$engine" -n +1 -F "$work/boogie" 2>/dev/null |
        grep --line-buffered -E '^(Iter:|Solution|Error|Max residual|Continuity:|Total change|Warning)' || true
    local status=0
    wait "$engine" || status=$?

    echo "Last status: $(tail -n 1 "$work/status.txt")"
    # The log shows the residuals of every hundredth iteration only: the
    # iteration a steady flow converged at is the one of its `result`.
    if grep -qs '^Solution converged' "$work/boogie" && [ -f "$work/result" ]; then
        echo "Converged after $(sed -n '2s/.*iter = *//p' "$work/result") outer iterations"
    fi
    # The shell sees a negative status modulo 256: -76 is 180.
    case $status in
        1) meaning=" (the normal end: every letter of F 2 did its work)" ;;
        0) meaning=" (the letter X ended the run)" ;;
        *) meaning="" ;;
    esac
    echo "Exit status $status$meaning; the whole log is $work/boogie"
    if [ "$status" -eq 180 ]; then
        echo "The flow did not converge in its K 1 iterations; see $work/boogie" >&2
        exit 1
    fi
    # 1 is a normal end and 0 an end by the letter X; anything else is a failure.
    if [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; then
        echo "rivax failed; see $work/boogie" >&2
        exit 1
    fi
    local f
    for f in "$work"/ParaView3U.vtk "$work"/pav2_*.vtk "$work"/result "$work"/bedres.t; do
        if [ -e "$f" ] && [ "$f" -nt "$stamp" ]; then
            if [ -n "${written_by[$f]:-}" ]; then
                written_by[$f]="$stage_name (it replaced ${written_by[$f]}'s)"
            else
                written_by[$f]=$stage_name
            fi
        fi
    done
    rm -f "$stamp"
}

run_stage
# A project may go on from its first run: `control.sediment` restarts from
# the flow it wrote (`result`, and `bedres.t` as `bedres`). The first run's
# log is kept as `boogie.flow`, and moved out of the way: the lines shown of
# the second stage are its own, not the first stage's read again.
if [ -f "$work/control.sediment" ]; then
    echo "Second stage: $work/control.sediment, restarted from the flow"
    mv "$work/boogie" "$work/boogie.flow"
    cp "$work/bedres.t" "$work/bedres"
    cp "$work/control.sediment" "$work/control"
    stage_name="the sediment stage"
    run_stage
fi
echo "Result files in $work:"
for f in "$work"/ParaView3U.vtk "$work"/pav2_*.vtk "$work"/result "$work"/bedres.t; do
    [ -e "$f" ] || continue
    case $f in
        */ParaView3U.vtk) what="the 3D flow field (open it in ParaView)" ;;
        */pav2_*.vtk) what="the plan view (open it in ParaView)" ;;
        */result) what="velocities, k, epsilon and pressure per cell (text)" ;;
        */bedres.t) what="the bed state per column (text)" ;;
    esac
    echo "  $f: $what, written by ${written_by[$f]:-an earlier run}"
done
