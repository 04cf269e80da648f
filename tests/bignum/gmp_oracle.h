// GMP as the oracle of the bignum tests: conversion between BigNum and
// mpz_t, the normal-form check, and seeded random operands.
//
// The operands come from one generator whose seed is fixed unless the
// environment variable ZV_TEST_SEED names another; the seed in use is printed
// once, so a failing run can be repeated.
#pragma once

#include <gmp.h>
#include <gtest/gtest.h>

#include <string>

#include "bignum/bignum.h"

namespace zv_test {

// The value of x (its magnitude, negated when sign is 0).
void bn_to_mpz(mpz_t out, const BigNum* x);

// x = v in normal form; v must fit into BN_MAX_LIMBS limbs.
void mpz_to_bn(BigNum* x, const mpz_t v);

// Normal form: 1 <= count <= BN_MAX_LIMBS, no leading zero limb, sign 0 or 1,
// zero non-negative.
::testing::AssertionResult IsNormalForm(const BigNum& x);

// Normal form and the value v (or that of the expression, see Expr).
::testing::AssertionResult HasValue(const BigNum& x, const mpz_t v);
::testing::AssertionResult HasValue(const BigNum& x, const char* expr);

// The decimal text of v, for messages.
std::string mpz_text(const mpz_t v);

// A BigNum with every limb outside the value filled with a pattern, so that
// results that read or keep stale limbs show.
BigNum DirtyRecord();

// Owns one mpz_t.
class Mpz {
 public:
  Mpz() { mpz_init(v_); }
  explicit Mpz(const char* decimal) { mpz_init_set_str(v_, decimal, 10); }
  explicit Mpz(const BigNum& x) {
    mpz_init(v_);
    bn_to_mpz(v_, &x);
  }
  Mpz(const Mpz& other) { mpz_init_set(v_, other.v_); }
  Mpz& operator=(const Mpz& other) {
    mpz_set(v_, other.v_);
    return *this;
  }
  ~Mpz() { mpz_clear(v_); }
  mpz_ptr get() { return v_; }
  mpz_srcptr get() const { return v_; }
  operator mpz_ptr() { return v_; }
  operator mpz_srcptr() const { return v_; }
  // GMP's macros (mpz_sgn, mpz_odd_p, ...) reach into the struct with ->.
  mpz_ptr operator->() { return v_; }
  mpz_srcptr operator->() const { return v_; }
  BigNum big() const {
    BigNum x = DirtyRecord();
    mpz_to_bn(&x, v_);
    return x;
  }

 private:
  mpz_t v_;
};

// The value of a small expression for test tables: decimal numbers, powers
// B^K, products with '*', sums and differences with '+' and '-', and a
// leading '-'; e.g. "2^1024-1", "-(2^64)" is written "-2^64", "65536^3*5+1".
Mpz Expr(const char* text);

// A BigNum of Expr(text).
BigNum Big(const char* text);

// The seed of this run: ZV_TEST_SEED when set, else a fixed default.
unsigned long test_seed();

// Random operands from the seeded generator. Half of the draws are uniform,
// half have long runs of 0 and 1 bits (mpz_rrandomb), where carry and borrow
// chains hide.
class OracleRandom {
 public:
  // salt separates the streams of different tests under one seed.
  explicit OracleRandom(unsigned long salt = 0);
  ~OracleRandom();
  OracleRandom(const OracleRandom&) = delete;
  OracleRandom& operator=(const OracleRandom&) = delete;

  // A non-negative value of 1 to maxBits bits (the size drawn too, with a
  // bias towards small and full sizes); zero now and then.
  void magnitude(mpz_t out, int maxBits);
  // The same with a random sign.
  void signed_value(mpz_t out, int maxBits);
  // A uniform draw from 0 to bound - 1.
  unsigned long below(unsigned long bound);
  gmp_randstate_t& state() { return state_; }

 private:
  gmp_randstate_t state_;
};

}  // namespace zv_test
