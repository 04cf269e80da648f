// What a test of signals at random moments needs: draws from a fresh seed,
// which the trace of every failure names so that a run can be repeated, and
// a file for the program's primes.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/cli/command_streams.h"

struct RandomMoments {
  explicit RandomMoments(const std::string& filePrefix)
      : seed(std::random_device{}()),
        trace(__FILE__, __LINE__, "seed " + std::to_string(seed)),
        draw(seed),
        file(filePrefix) {}

  const unsigned seed;
  const ::testing::ScopedTrace trace;
  std::mt19937 draw;
  const ScratchFile file;
};
