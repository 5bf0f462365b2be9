#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, and
# optionally runs each for a bounded time. Opt-in: the normal build does not need clang.
#
#   tools/fuzz/build.sh [--install] [--out DIR] [--run SECONDS] [TARGET...]
#
# --install  installs clang-14 and libclang-rt-14-dev with apt-get first
# --out      build folder (default: build-fuzz/libfuzzer under the source tree)
# --run      runs each built target for SECONDS, with its seeds from tools/fuzz/seeds/<target>/
#            and dictionary tools/fuzz/dicts/<target>.dict, and a working corpus in the build folder;
#            a crash stops the script with its reproducer
# TARGET     fuzz_json, fuzz_url, ... (default: every tools/fuzz/fuzz_*.cpp)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$root/build-fuzz/libfuzzer"
seconds=0
install=0
targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --install) install=1 ;;
    --out) out="$2"; shift ;;
    --run) seconds="$2"; shift ;;
    *) targets+=("$1") ;;
  esac
  shift
done

if [[ $install == 1 ]]; then
  apt-get install -y clang-14 libclang-rt-14-dev
fi
cxx="$(command -v clang++-14 || command -v clang++)"
cc="$(command -v clang-14 || command -v clang)"

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
mkdir -p "$out"  # the configure log goes there before CMake makes the folder
cmake -S "$root" -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRIN_BENCHMARKS=OFF \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitize" -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link $sanitize" \
  >"$out/cmake.log"
cmake --build "$out/cmake" -j4 --target platform_foundation platform_net platform_graphics platform_ui veltrin_api \
  veltrin_photokit veltrin_resources veltrin_services

lib="$out/cmake"
# One group, so the order of the libraries need not follow what each takes from the others.
libraries=(
  "$lib/Classes/photokit/libveltrin_photokit.a"
  "$lib/Classes/services/libveltrin_services.a"
  "$lib/platform/ui/libplatform_ui.a" "$lib/Classes/api/libveltrin_api.a"
  "$lib/platform/graphics/libplatform_graphics.a" "$lib/platform/net/libplatform_net.a"
  "$lib/platform/foundation/libplatform_foundation.a"
)
read -r -a system_libs <<<"$(pkg-config --libs pangocairo pangoft2 cairo fontconfig harfbuzz libxml-2.0 icu-uc icu-i18n libpng zlib openssl) -ljpeg -lgif -lhttp_parser -lpthread"

if [[ ${#targets[@]} == 0 ]]; then
  for source in "$here"/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
for target in "${targets[@]}"; do
  echo "== building $target"
  "$cxx" -std=c++20 -O1 -g -fsanitize=fuzzer $sanitize -I"$root" -I"$here" \
    "$here/$target.cpp" -Wl,--start-group "${libraries[@]}" -Wl,--end-group "${system_libs[@]}" -o "$out/$target"
done

[[ $seconds == 0 ]] && exit 0
export VELTRIN_RESOURCES="$lib/resources"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for target in "${targets[@]}"; do
  corpus="$out/corpus/$target"
  mkdir -p "$corpus" "$out/crashes/$target"
  seeds=()
  [[ -d "$here/seeds/$target" ]] && seeds=("$here/seeds/$target")
  dict=()
  [[ -f "$here/dicts/$target.dict" ]] && dict=("-dict=$here/dicts/$target.dict")
  echo "== running $target for ${seconds}s"
  "$out/$target" "${dict[@]}" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$out/crashes/$target/" 2>"$out/$target.log" \
    || { tail -60 "$out/$target.log"; echo "== $target failed; reproducer in $out/crashes/$target/"; exit 1; }
  grep -E "^(stat::number_of_executed_units|cov:|#[0-9]+ *DONE)" "$out/$target.log" | tail -2 || true
done
