# Sourced by the measuring scripts, with tool, work and samples set: each_sample FUNCTION calls
# FUNCTION PICTURE NAME for every sample photograph once by its name (the first folder holding a
# name wins), with the picture made one 320 x 200 picture in $work/source.png by the program's
# own import at 40 x 25 cells.
each_sample() {
    local folder picture stem
    local -A seen
    for folder in "${samples[@]}"; do
        for picture in "$folder"/*; do
            case "$picture" in *.md) continue ;; esac
            stem=$(basename "${picture%.*}")
            [ -n "${seen[$stem]:-}" ] && continue
            seen[$stem]=1
            "$tool" convert "$picture" "$work/source.ppm" --size 40x25 --preview "$work/source.png" > /dev/null
            "$1" "$picture" "$stem"
        done
    done
}
