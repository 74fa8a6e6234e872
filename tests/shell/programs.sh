# The programs of a source tree, in the array programs: velmora, and each
# folder of tools/ that builds an executable (tools/common holds none).
# Usage: source programs.sh SOURCE-FOLDER
programs=(velmora)
for list in "$1"/tools/*/CMakeLists.txt; do
    grep -q add_executable "$list" && programs+=("$(basename "$(dirname "$list")")")
done
