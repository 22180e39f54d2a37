#!/usr/bin/env bash
# scripts/check_layers on a copy of the sources: it passes on the sources as
# they are, and fails, naming the file and the header, on each kind of
# include that breaks the layers.
set -euo pipefail
source_root=$1
check="$source_root/scripts/check_layers"
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT

fresh_copy() {
    rm -rf "${copy:?}"/*
    local folder
    for folder in platform text screen commands files app txconfig spell tools; do
        [ -d "$source_root/$folder" ] && cp -r "$source_root/$folder" "$copy/"
    done
}

failures=0

fresh_copy
if ! out=$("$check" "$copy" 2>&1); then
    echo "the sources as they are should pass:"
    echo "$out"
    failures=$((failures + 1))
fi

# FILE  INCLUDED HEADER  WORDS THE REPORT MUST HOLD
cases=(
    "text/typing.cpp|screen/text_window.h|text/typing.cpp:.*includes screen/text_window.h, which is of the higher layer screen/"
    "platform/key_input.cpp|files/background_print.h|platform/key_input.cpp:.*higher layer files/"
    "screen/message_line.cpp|commands/menu.h|screen/message_line.cpp:.*higher layer commands/"
    "commands/menu.cpp|files/file_menu.h|commands/menu.cpp:.*higher layer files/"
    "files/file_menu.cpp|app/main_loop.h|files/file_menu.cpp:.*higher layer app/"
    "app/main.cpp|main_loop.h|app/main.cpp:.*includes main_loop.h, which names no folder"
    "files/spelling.cpp|tests/support/scenario.h|files/spelling.cpp:.*not of the word processor's layers"
    "spell/word_marking.cpp|text/line_store.h|spell/word_marking.cpp:.*not one spell/ may include"
    "txconfig/main.cpp|platform/setup_record.h|txconfig/main.cpp:.*not one txconfig/ may include"
    "tools/overlay_builder.cpp|platform/device.h|tools/overlay_builder.cpp:.*not one tools/ may include"
    "spell/marked_copy_name.h|spell/marked_file.h|spell/marked_copy_name.h:.*a shared header includes nothing"
)
for row in "${cases[@]}"; do
    IFS='|' read -r file header expected <<<"$row"
    fresh_copy
    printf '#include "%s"\n' "$header" >>"$copy/$file"
    if out=$("$check" "$copy" 2>&1); then
        echo "$file including $header should fail the check"
        failures=$((failures + 1))
    elif ! grep -q -- "$expected" <<<"$out"; then
        echo "$file including $header: the report should match '$expected':"
        echo "$out"
        failures=$((failures + 1))
    fi
done

# A downward include, and the shared header where it is shared, are fine.
fresh_copy
printf '#include "platform/device.h"\n' >>"$copy/app/main.cpp"
printf '#include "spell/marked_copy_name.h"\n' >>"$copy/files/spelling.cpp"
if ! out=$("$check" "$copy" 2>&1); then
    echo "downward includes should pass:"
    echo "$out"
    failures=$((failures + 1))
fi

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "check_layers: every case as expected"
