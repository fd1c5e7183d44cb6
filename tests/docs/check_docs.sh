#!/usr/bin/env bash
# Keeps the documentation true where a machine can tell: the pages are README.md, bench/README.md
# and docs/*.md.
#
#   check_docs.sh links SOURCE_DIR
#       Every relative link of every page leads to an existing file, and a link to a heading
#       (page.md#anchor, #anchor) to a heading of that page. Links inside fenced code are not
#       links.
#
#   check_docs.sh sessions SOURCE_DIR WORK_DIR TOOL [EMULATOR...]
#       Runs the shell sessions of every page and checks that each command prints exactly what
#       the page shows. A session is a fenced block opened with ```console. Each line starting
#       with "$ " is a command; the lines after it, up to the next "$ " line or the end of the
#       block, are its output (standard output and standard error together; none when the next
#       line is a command). Commands run in bash, with `settingsctl` standing for TOOL (run
#       through EMULATOR in a cross build), in a folder of their own for each page, emptied
#       first: the sessions of one page run in order and share their files. A command must
#       succeed unless the next command is `echo $?`, which prints its exit status.
set -uo pipefail

usage() {
    echo "usage: check_docs.sh links SOURCE_DIR" >&2
    echo "       check_docs.sh sessions SOURCE_DIR WORK_DIR TOOL [EMULATOR...]" >&2
    exit 2
}

[ $# -ge 2 ] || usage
mode=$1
source_dir=$(cd "$2" && pwd) || exit 2
shift 2

pages=()
for page in "$source_dir/README.md" "$source_dir/bench/README.md" "$source_dir"/docs/*.md; do
    [ -f "$page" ] && pages+=("$page")
done

failures=0
fail() {
    echo "$*" >&2
    failures=$((failures + 1))
}

# The anchor that a heading gets on the rendered page: lower case, only letters, digits, '_',
# '-' and spaces kept, spaces turned into '-'; a repeated heading gets -1, -2, ...
heading_anchors() {
    local line fenced=0 anchor
    declare -A seen=()
    while IFS= read -r line || [ -n "$line" ]; do
        if [[ $line == '```'* ]]; then
            fenced=$((1 - fenced))
            continue
        fi
        if [ $fenced -ne 0 ] || ! [[ $line =~ ^#{1,6}[[:space:]]+(.*)$ ]]; then
            continue
        fi
        anchor=$(printf '%s' "${BASH_REMATCH[1]}" | tr '[:upper:]' '[:lower:]' \
            | LC_ALL=C sed -e 's/[^a-z0-9_ -]//g' -e 's/ /-/g')
        if [ -n "${seen[$anchor]:-}" ]; then
            echo "$anchor-${seen[$anchor]}"
            seen[$anchor]=$((seen[$anchor] + 1))
        else
            echo "$anchor"
            seen[$anchor]=1
        fi
    done <"$1"
}

check_links() {
    local page folder line lines fenced number target path anchor file where
    for page in "${pages[@]}"; do
        folder=$(dirname "$page")
        mapfile -t lines <"$page"
        fenced=0
        number=0
        for line in "${lines[@]}"; do
            number=$((number + 1))
            if [[ $line == '```'* ]]; then
                fenced=$((1 - fenced))
                continue
            fi
            [ $fenced -eq 0 ] || continue
            while IFS= read -r target; do
                target=${target#](}
                target=${target%)}
                target=${target%% *}  # a title after the address
                case $target in
                http://* | https://* | mailto:* | "") continue ;;
                esac
                path=${target%%#*}
                anchor=""
                [[ $target == *'#'* ]] && anchor=${target#*#}
                if [ -z "$path" ]; then
                    file=$page
                else
                    file=$folder/$path
                fi
                where="${page#"$source_dir"/}:$number"
                if [ ! -e "$file" ]; then
                    fail "$where: link to '$target': no such file"
                elif [ -n "$anchor" ] && [[ $file == *.md ]] \
                    && ! grep -qxF -- "$anchor" <<<"$(heading_anchors "$file")"; then
                    fail "$where: link to '$target': no heading with that anchor"
                fi
            done < <(grep -oE '\]\([^)]*\)' <<<"$line")
        done
    done
}

# Runs the sessions of one page in the current folder; fails if any command does not print
# what the page shows.
run_sessions() {
    local page=$1 line number=0 in_block=0 command="" command_line=0 expected_file actual_file
    local status=0 pending_status=0 pending_where="" sessions=0 failures_before=$failures
    expected_file=$(mktemp)
    actual_file=$(mktemp)
    : >"$expected_file"

    restore_status() { return "$1"; }

    # Runs the command collected so far and compares its output.
    finish_command() {
        [ -n "$command" ] || return 0
        local where="${page#"$source_dir"/}:$command_line"
        if [ "$pending_status" -ne 0 ] && [ "$command" != 'echo $?' ]; then
            fail "$pending_where: exits with $pending_status, and no 'echo \$?' shows it"
        fi
        restore_status "$pending_status"
        eval "$command" </dev/null >"$actual_file" 2>&1
        status=$?
        if [ "$command" = 'echo $?' ]; then
            status=0
        fi
        pending_status=$status
        pending_where="$where: \$ $command"
        if ! cmp -s "$expected_file" "$actual_file"; then
            fail "$where: \$ $command"$'\n'"prints what the page does not show (- page, + tool):"
            diff -u --label page --label tool "$expected_file" "$actual_file" >&2
        fi
        command=""
        : >"$expected_file"
    }

    while IFS= read -r line || [ -n "$line" ]; do
        number=$((number + 1))
        if [ $in_block -eq 0 ]; then
            if [[ $line =~ ^\`\`\`console[[:space:]]*$ ]]; then
                in_block=1
                sessions=$((sessions + 1))
            fi
            continue
        fi
        if [[ $line == '```'* ]]; then
            finish_command
            in_block=0
        elif [[ $line == '$ '* ]]; then
            finish_command
            command=${line#'$ '}
            command_line=$number
        elif [ -z "$command" ]; then
            fail "${page#"$source_dir"/}:$number: output before any command: '$line'"
        else
            printf '%s\n' "$line" >>"$expected_file"
        fi
    done <"$page"
    [ $in_block -eq 0 ] || fail "${page#"$source_dir"/}: a console block is not closed"
    if [ "$pending_status" -ne 0 ]; then
        fail "$pending_where: exits with $pending_status, and no 'echo \$?' shows it"
    fi
    rm -f "$expected_file" "$actual_file"
    echo "${page#"$source_dir"/}: $sessions sessions"
    [ "$failures" -eq "$failures_before" ]
}

check_sessions() {
    [ $# -ge 2 ] || usage
    local work=$1 page
    mkdir -p "$work" && work=$(cd "$work" && pwd) || exit 2
    tool=$2
    shift 2
    emulator=("$@")
    [ -x "$tool" ] || { echo "no program at '$tool'" >&2; exit 2; }
    tool=$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")
    # The settingsctl of the pages is the tool under test.
    settingsctl() { "${emulator[@]}" "$tool" "$@"; }
    for page in "${pages[@]}"; do
        local name=${page#"$source_dir"/}
        local folder=$work/${name//\//-}
        folder=${folder%.md}
        rm -rf "$folder"
        mkdir -p "$folder"
        # A subshell, so that nothing a command changes reaches the next page.
        if ! (cd "$folder" && run_sessions "$page"); then
            failures=$((failures + 1))
        fi
    done
    # A session that no longer opens with ```console would silently stop being checked.
    if ! grep -qx '```console' "$source_dir/docs/settingsctl.md"; then
        fail "docs/settingsctl.md: no console session"
    fi
}

case $mode in
links) check_links ;;
sessions) check_sessions "$@" ;;
*) usage ;;
esac

if [ $failures -ne 0 ]; then
    echo "documentation check failed" >&2
    exit 1
fi
echo "documentation check passed"
