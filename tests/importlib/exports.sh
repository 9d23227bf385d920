#!/bin/sh
# The library's dynamic symbol table defines StartFrm and nothing else.
set -eu
symbols=$(nm -D --defined-only "$1" | awk '{ print $NF }')
if [ "$symbols" != "StartFrm" ]; then
    echo "defined dynamic symbols of $1:" >&2
    echo "$symbols" | head -n 20 >&2
    exit 1
fi
