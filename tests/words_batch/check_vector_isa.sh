#!/bin/sh
# check_vector_isa.sh OBJDUMP LIBRARY FILE...
# One binary runs on every x86-64 processor only if the AVX and AVX-512
# instructions stay in the IFMA kernels, which run after the dispatch has
# checked the processor:
#   - in every file given, a function that uses a ymm, zmm or mask register
#     or a VEX or EVEX instruction must be one of the IFMA back end's;
#   - the IFMA kernels' object in LIBRARY has no initialiser (code that
#     would run at start-up, before any check).
set -eu
objdump=$1
library=$2
shift 2
status=0
for file in "$library" "$@"; do
  if ! "$objdump" -d -C --no-show-raw-insn "$file" | awk -F '\t' '
      /^[0-9a-f]+ <.*>:$/ { name = $0; sub(/^[0-9a-f]+ </, "", name); sub(/>:$/, "", name); next }
      NF >= 2 {
        split($2, words, " ")
        if ((words[1] ~ /^v/ || $2 ~ /%[yz]mm|%k[0-7]/) && name !~ /IfmaVector/ && !(name in seen)) {
          seen[name] = 1
          printf "vector instruction outside the IFMA kernels: %s: %s\n", name, $2
          bad = 1
        }
      }
      END { exit bad }'; then
    echo "in $file"
    status=1
  fi
done
if "$objdump" -h "$library" | awk '
    /file format/ { member = $1 }
    member ~ /wb_kernels_ifma/ && /\.(init_array|ctors)/ { found = 1 }
    END { exit !found }'; then
  echo "the IFMA kernels have an initialiser: it would run before the processor is checked"
  status=1
fi
exit $status
