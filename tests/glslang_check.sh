#!/usr/bin/env bash
# Every program through Khronos' reference compiler, in both forms the drivers get: the
# desktop GLSL 4.x text and the GLSL ES 3.00 text of the web build, plus the web build's
# vertex stage. Stricter than Mesa's compiler: what it refuses, some vendor's driver will.
# Usage: glslang_check.sh GLSL_ASSEMBLE SHADERS_DIR ASSEMBLED_DIR NAME:SOURCE...
#   one NAME:SOURCE for each program (the build's list): its assembled NAME.glsl and its
#   top file, relative to SHADERS_DIR
set -euo pipefail
assemble=$1 shaders=$2 assembled=$3
shift 3
[ $# -gt 0 ] || { echo "no programs given"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

validator=$(command -v glslangValidator) || { echo "glslangValidator not found (package glslang-tools)"; exit 1; }
failed=0
validate() {  # STAGE FILE LABEL
    if out=$("$validator" -S "$1" "$2" 2>&1); then
        echo "ok   $3"
    else
        echo "FAIL $3"
        echo "$out" | sed 's/^/     /'
        failed=1
    fi
}

for entry in "$@"; do
    name=${entry%%:*} source=${entry#*:}
    validate frag "$assembled/$name.glsl" "$name (desktop)"
    "$assemble" --es "$shaders/web/es_prelude.glsl" "$work/$name.es.glsl" "$shaders/$source"
    validate frag "$work/$name.es.glsl" "$name (GLSL ES 3.00)"
done
validate vert "$shaders/web/rectangle_vertex.glsl" "rectangle vertex stage (GLSL ES 3.00)"
exit $failed
