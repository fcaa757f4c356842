#!/usr/bin/env bash
# The rooms are layered one way: audio at the bottom, then gl, then direction, then host and
# tools/export on top. An include that points up a layer fails this check.
# Usage: layering_check.sh SOURCE_DIR
set -u
cd "$1" || exit 1
status=0

# refuse ROOM UPPER...: no file of ROOM includes a header of any UPPER room.
refuse() {
    local room=$1
    shift
    local pattern
    pattern=$(printf '|%s/' "$@")
    pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*\"(${pattern:1})"
    local found
    found=$(grep -rEn "$pattern" "$room" --include='*.h' --include='*.cpp' || true)
    if [ -n "$found" ]; then
        echo "$room/ reaches up into a higher room:"
        echo "$found"
        status=1
    fi
}

refuse audio gl direction host tools
refuse gl direction host tools
refuse direction host tools
refuse host tools
exit $status
