# Sourced by the scripts that run the other converter: sets $other to retropixels 0.8.1,
# installed from npm into bench/.retropixels when it is missing; nothing else needs it.
other_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/.retropixels"
other=$other_dir/node_modules/.bin/retropixels
if [ ! -x "$other" ]; then
    echo "installing retropixels 0.8.1 into bench/.retropixels" >&2
    npm install --prefix "$other_dir" --no-audit --no-fund retropixels@0.8.1 >&2
fi
