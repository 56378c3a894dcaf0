#!/usr/bin/env bash
# Makes the Windows icon files (launcher/tarmaq.ico, game/host/tqport.ico)
# from the launcher's own drawing of its icon, at the sizes Windows asks
# for. Run again after a change to launcher/art.cpp; needs the Linux
# wxWidgets (scripts/setup.sh) and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/main.cpp" <<'CPP'
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include "art.h"
int main(int argc, char** argv) {
    wxInitializer init;  // no display needed: images only
    wxInitAllImageHandlers();
    for (int i = 1; i + 1 < argc; i += 2)
        if (!AppIconBitmap(atoi(argv[i])).ConvertToImage().SaveFile(argv[i + 1], wxBITMAP_TYPE_PNG))
            return 1;
    return 0;
}
CPP
g++ -std=c++20 -O1 -Ilauncher "$work/main.cpp" launcher/art.cpp -o "$work/icons" \
  $(wx-config --cxxflags --libs core,base)
args=() pngs=()
for s in 16 20 24 32 40 48 64; do args+=("$s" "$work/$s.png"); pngs+=("$work/$s.png"); done
"$work/icons" "${args[@]}"
convert "${pngs[@]}" launcher/tarmaq.ico
cp launcher/tarmaq.ico game/host/tqport.ico
echo "icons: launcher/tarmaq.ico game/host/tqport.ico"
