// Printing the primes of a range as decimal lines, in ascending order,
// with the wheel sieve and the bulk formatter: on one thread, sieve,
// format and write in turn; on several, each worker sieves and formats a
// chunk into a buffer of its own and the calling thread writes the buffers
// in chunk order, one write per buffer (pigz's ordered output). The driver
// of these measurements; the program prints through its engine and output
// queue.
#pragma once

#include <cstdint>

#include "engine/wheel/decimal_lines.h"

// Writes every prime of [first, last] to the file descriptor fd; returns
// the number of primes, or -1 on a write or memory failure.
int64_t PrintPrimes(uint64_t first, uint64_t last, unsigned threads, LineEnd end, int fd);
