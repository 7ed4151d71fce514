# Sourced by the scripts that set the program beside retropixels, with build set and the
# samples given in samples: the tools, the default samples, retropixels (installed from npm
# into bench/.retropixels when it is missing; nothing else needs it) and a work folder.
if [ ${#samples[@]} -eq 0 ]; then
    samples=(resources/samples)
    [ -d ../shared/samples ] && samples+=(../shared/samples)
fi
tool=$build/pictavorn
measure=$build/bench/picture_measures
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
other=$here/.retropixels/node_modules/.bin/retropixels
if [ ! -x "$other" ]; then
    echo "installing retropixels 0.8.1 into bench/.retropixels" >&2
    npm install --prefix "$here/.retropixels" --no-audit --no-fund retropixels@0.8.1 >&2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
