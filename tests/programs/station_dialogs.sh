# Shared by the lab tests that drive the file exchange of a station through its menu and
# dialogs. The sourcing script defines, for a host name H (A, B, ...): xdo H ARGS (xdotool on
# H's display), window H TITLE [SECONDS], gone H TITLE [SECONDS] and picture H NAME WINDOW.

# synchronize HOST MAIN ENTRY: File > Synchronize > the entry-th item (1: .tsl file, 2:
# fixture library) in the main window MAIN; DOWNS (5 unless set) moves from New to
# Synchronize: New, Open, Open Recent (skipped while it is disabled), Save, Save As, Print.
synchronize() {
    local h=$1 main=$2 entry=$3 i
    xdo "$h" windowfocus --sync "$main" key --clearmodifiers alt+f sleep 0.6
    for i in $(seq 1 "${DOWNS:-5}"); do xdo "$h" key Down sleep 0.15; done
    xdo "$h" sleep 0.15 key Right sleep 0.5
    [ "$entry" -eq 2 ] && xdo "$h" key Down sleep 0.2
    xdo "$h" key Return
}
# answer_dialogs HOST QUESTION-TITLE FOLDER [plain]: the question (Return takes its first
# button, "Download ..."; "plain" clicks the plain "Download", the left one of the row), then
# the folder dialog with the path typed.
answer_dialogs() {
    local h=$1 q f
    q=$(window "$h" "$2" 10) || die "no question \"$2\""
    picture "$h" "question" "$q"
    if [ "${4:-}" = plain ]; then
        eval "$(xdo "$h" getwindowgeometry --shell "$q")"
        xdo "$h" sleep 0.3 mousemove --window "$q" 60 $((HEIGHT - 20)) click 1
    else
        xdo "$h" sleep 0.3 windowfocus --sync "$q" key Return
    fi
    f=$(window "$h" "Choose location" 10) || die "no folder dialog"
    picture "$h" "folder" "$f"
    # Ctrl+L opens the location field; the folder's own path and Return choose it. Should
    # Return only have opened the folder, the dialog's Open button (bottom right) chooses it.
    # It opens on "Recent", where a typed folder is not taken: Home in the side bar first.
    xdo "$h" sleep 0.5 windowfocus --sync "$f" mousemove --window "$f" 57 59 click 1 sleep 0.5
    xdo "$h" key --clearmodifiers ctrl+l sleep 0.4 key ctrl+a sleep 0.2 type --delay 40 "$3"
    xdo "$h" sleep 0.6
    picture "$h" "folder-typed" "$f"
    xdo "$h" key Return
    if ! gone "$h" "Choose location" 3; then
        eval "$(xdo "$h" getwindowgeometry --shell "$f")"
        xdo "$h" mousemove --window "$f" $((WIDTH - 50)) $((HEIGHT - 24)) click 1
        gone "$h" "Choose location" 5 || { picture "$h" "folder-stuck" "$f"; die "the folder dialog stayed open"; }
    fi
}
# message_box HOST NAME [SECONDS]: a "Message" box on HOST; keeps its picture, closes it.
message_box() {
    local m
    m=$(window "$1" "Message" "${3:-15}") || return 1
    picture "$1" "$2" "$m"
    xdo "$1" sleep 0.3 windowfocus --sync "$m" key Return
    gone "$1" "Message" 5
}
