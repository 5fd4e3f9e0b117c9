#!/usr/bin/env bash
# The compiler's parts in their order: a file of one part may include headers
# of its own part and of the parts before it, never one of a later part; a
# header name belongs to one part only (the includes name headers bare); and
# every folder of compiler/ is a part.
#
#   layers_test.sh COMPILER_DIR PART...     (the parts in their order)
#
# The check first runs on a small tree with known faults and must report
# exactly those, then on COMPILER_DIR. Generated headers belong to the part
# whose CMakeLists.txt names them in its binary folder.
set -uo pipefail

# check DIR PART... : prints one line per fault; status 1 when there is one.
check() {
    local dir=$1
    shift
    local -A rank=() owner=()
    local faults=0 i=0 part name file line
    for part in "$@"; do
        rank[$part]=$i
        i=$((i + 1))
    done

    local folder
    for folder in "$dir"/*/; do
        folder=$(basename "$folder")
        if [ -z "${rank[$folder]+x}" ]; then
            echo "compiler/$folder/ is not one of the parts: $*"
            faults=1
        fi
    done

    # Every header name and the part it belongs to.
    for part in "$@"; do
        [ -d "$dir/$part" ] || continue
        while read -r name; do
            if [ -n "${owner[$name]+x}" ] && [ "${owner[$name]}" != "$part" ]; then
                echo "header $name is in both ${owner[$name]}/ and $part/"
                faults=1
            fi
            owner[$name]=$part
        done < <({
            find "$dir/$part" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.inc' \) \
                -printf '%f\n'
            find "$dir/$part" -name CMakeLists.txt -exec \
                grep -ohE 'CMAKE_CURRENT_BINARY_DIR\}/[A-Za-z0-9_.+-]+\.(h|hpp|inc)\b' {} + |
                sed 's|.*}/||'
        } | sort -u)
    done

    # Every include line against the owner of the header it names.
    for part in "$@"; do
        [ -d "$dir/$part" ] || continue
        local pattern='^([^:]*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
        while IFS= read -r line; do
            [[ $line =~ $pattern ]] || continue
            file=${BASH_REMATCH[1]}
            name=${BASH_REMATCH[3]##*/}
            [ -n "${owner[$name]+x}" ] || continue
            if [ "${rank[${owner[$name]}]}" -gt "${rank[$part]}" ]; then
                echo "${file#"$dir"/}:${BASH_REMATCH[2]}: includes $name of" \
                    "${owner[$name]}/, a later part than $part/"
                faults=1
            fi
        done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir/$part" \
                     --include='*.h' --include='*.hpp' --include='*.inc' --include='*.cpp' \
                     --include='*.y' --include='*.l' | sort)
    done
    return $faults
}

selftest() {
    local tree
    tree=$(mktemp -d)
    trap 'rm -rf "$tree"' RETURN
    mkdir -p "$tree/core" "$tree/front" "$tree/translate/sub" "$tree/stray"
    printf '#include "low.h"\n' >"$tree/core/low.cpp"
    printf '#include "high.h"\n' >"$tree/core/low.h"
    printf '#include "low.h"\n#include "high.h"\n' >"$tree/translate/high.cpp"
    printf '// nothing\n' >"$tree/translate/high.h"
    printf '  #  include "grammar.hpp"\n#include <high.h>\n' >"$tree/core/table.cpp"
    printf 'bison_target(g g.y g.cpp DEFINES_FILE ${CMAKE_CURRENT_BINARY_DIR}/grammar.hpp)\n' \
        >"$tree/translate/sub/CMakeLists.txt"
    printf '#include "../core/low.h"\n' >"$tree/front/twice.h"
    printf '#include "twice.h"\n' >"$tree/translate/twice.h"
    local got expected
    got=$(check "$tree" core front translate)
    local status=$?
    expected="compiler/stray/ is not one of the parts: core front translate
header twice.h is in both front/ and translate/
core/low.h:1: includes high.h of translate/, a later part than core/
core/table.cpp:1: includes grammar.hpp of translate/, a later part than core/"
    if [ $status -ne 1 ] || [ "$got" != "$expected" ]; then
        echo "layers_test.sh: the check on the faulty tree (status $status) reported:"
        echo "$got"
        echo "--- instead of:"
        echo "$expected"
        return 1
    fi
}

if [ $# -lt 2 ]; then
    echo "usage: layers_test.sh COMPILER_DIR PART..." >&2
    exit 2
fi
selftest || exit 1
check "$@" || { echo "layers_test.sh: faults above"; exit 1; }
echo "layers_test.sh: each part of $1 includes only its own headers and those of earlier parts (${*:2})"
