#!/usr/bin/env bash
# Installs with apt-get what a fresh Debian machine lacks for one command:
#   setup.sh example   build the engine and run the example: g++, cmake, and make
#                      when neither make nor ninja is there
#   setup.sh test      that, GoogleTest, Python's VTK (the plot-file tests load the
#                      files with VTK's readers) and OpenFOAM (the export tests mesh
#                      and check the written case with its tools)
#   setup.sh bench     the example's, Google Benchmark and GNU time (wall time and
#                      peak memory of the flow benchmark)
set -euo pipefail
case ${1:-} in
  example | test | bench) what=$1 ;;
  *) echo "usage: $0 example|test|bench" >&2; exit 2 ;;
esac
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
# The scripts take ninja when it is there and CMake's default, make, when not.
command -v ninja >/dev/null || command -v make >/dev/null || need+=(make)
if [ "$what" = test ]; then
  [ -f /usr/lib/x86_64-linux-gnu/libgtest.a ] || [ -f /usr/lib/libgtest.a ] || need+=(libgtest-dev)
  /usr/bin/python3 -c 'import vtk' >/dev/null 2>&1 || need+=(python3-vtk9)
  [ -f /usr/share/openfoam/etc/bashrc ] || need+=(openfoam)
fi
if [ "$what" = bench ]; then
  [ -e /usr/lib/x86_64-linux-gnu/libbenchmark.so ] || need+=(libbenchmark-dev)
  [ -x /usr/bin/time ] || need+=(time)
fi
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${need[@]}"
fi
