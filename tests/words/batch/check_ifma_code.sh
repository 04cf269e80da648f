#!/bin/sh
# check_ifma_code.sh OBJDUMP NM CHECKS LIBRARY FILE...
# The machine code of the IFMA back end, as its pitfalls ask:
#   - one binary runs on every x86-64 processor only if the AVX and AVX-512
#     instructions stay in the IFMA kernels, which run after the dispatch has
#     checked the processor: in LIBRARY and every FILE, a function that uses
#     a ymm, zmm or mask register or a VEX or EVEX instruction must be one of
#     the IFMA back end's (or one of the wheel sieve's kernels, free
#     functions named ...Avx2 or ...Avx512, which its own dispatch calls
#     after the same check), and the IFMA kernels' object has no initialiser
#     (code that would run at start-up, before any check);
#   - in an optimised build (CHECKS 1 or 2): the powers call the kernels
#     rather than inline them (inlined, 15 KB kernels overflow the
#     instruction cache);
#   - with g++ (CHECKS 2): the 20-digit product and squaring keep their
#     accumulators in registers (a compiler that holds every digit live
#     instead spills them: some 2,000 stack accesses). clang 14 leaves the
#     accumulator arrays in memory whatever the source does (it splits
#     arrays into registers before it unrolls the loops over them), so its
#     kernels are slower, and not checked for it.
set -eu
objdump=$1
nm=$2
checks=$3
library=$4
shift 4
status=0
for file in "$library" "$@"; do
  if ! "$objdump" -d -C --no-show-raw-insn "$file" | awk -F '\t' '
      /^[0-9a-f]+ <.*>:$/ { name = $0; sub(/^[0-9a-f]+ </, "", name); sub(/>:$/, "", name); next }
      NF >= 2 {
        insn = substr($0, index($0, "\t") + 1)  # GNU: "op args"; LLVM: "op\targs"
        split(insn, words, "[ \t]")
        if ((words[1] ~ /^v/ || insn ~ /%[yz]mm|%k[0-7]/) && name !~ /IfmaVector/ && name !~ /^[A-Za-z0-9]+Avx(2|512)\(/ && !(name in seen)) {
          seen[name] = 1
          printf "vector instruction outside the IFMA kernels: %s: %s\n", name, insn
          bad = 1
        }
        instructions++
      }
      END { if (instructions == 0) { print "no instructions read"; bad = 1 } exit bad }'; then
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
[ "$checks" -ge 1 ] || exit $status

# Stack accesses of the 20-digit product and squaring (the doubled digits
# and the rare carry pass account for about a hundred).
if [ "$checks" -ge 2 ] && ! "$objdump" -d -C --no-show-raw-insn "$library" | awk -F '\t' '
    /^[0-9a-f]+ <.*>:$/ { name = $0; next }
    name ~ /IfmaVector, 20>::(Mul|Sqr)\(/ && substr($0, index($0, "\t") + 1) ~ /\(%rsp\)|\(%rbp\)/ {
      count[name]++
    }
    name ~ /IfmaVector, 20>::(Mul|Sqr)\(/ { seen[name] = 1 }
    END {
      kernels = 0
      for (n in seen) {
        kernels++
        if (count[n] > 400) { printf "%d stack accesses in %s: spilled accumulators\n", count[n], n; bad = 1 }
      }
      if (kernels != 2) { printf "%d of the 20-digit IFMA kernels out of line, not 2\n", kernels; bad = 1 }
      exit bad
    }'; then
  status=1
fi
# The powers and the strong tests' end call the kernels: each stays small.
if ! "$nm" -S -C "$library" | awk '
    $3 ~ /^[tT]$/ && $0 ~ /IfmaVector/ && $0 ~ /::(Pow|Pow2|StrongFinish)\(/ {
      size = 0
      for (i = 1; i <= length($2); i++) size = size * 16 + index("0123456789abcdef", substr($2, i, 1)) - 1
      if (size > 8192) { printf "%d bytes: a kernel inlined into %s\n", size, $0; bad = 1 }
      found++
    }
    END { if (found != 12) { printf "%d powers found, not 12\n", found; bad = 1 } exit bad }'; then
  status=1
fi
exit $status
