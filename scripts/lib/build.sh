# Sourced by the scripts that build: configures and builds one build folder.
# wrenhold_build FOLDER [CMAKE-ARGUMENTS...]

# A fresh clone in another folder still hits the cache: paths are made relative to the source root.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/wrenhold-ccache}"

wrenhold_build() {
  local build="$1"
  shift
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
  cmake --build "$build" --parallel "$(nproc)"
}
