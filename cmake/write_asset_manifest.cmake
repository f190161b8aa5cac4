# Writes the manifest of the packaged assets: every file under ROOT/assets, one path a
# line relative to ROOT, sorted. Usage: cmake -DROOT=<folder holding assets/> -P ...
file(GLOB_RECURSE assets RELATIVE ${ROOT} ${ROOT}/assets/*)
list(REMOVE_ITEM assets assets/manifest.txt)
list(SORT assets)
list(JOIN assets "\n" text)
file(WRITE ${ROOT}/assets/manifest.txt.tmp "${text}\n")
file(RENAME ${ROOT}/assets/manifest.txt.tmp ${ROOT}/assets/manifest.txt)
