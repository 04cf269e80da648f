// The multi-precision integers: fixed-size BigNum records and the bn_ free
// functions over them, destination first. Standard library only.
#pragma once

#include "bignum/bn_addsub.h"
#include "bignum/bn_decimal.h"
#include "bignum/bn_divide.h"
#include "bignum/bn_gcd.h"
#include "bignum/bn_modular.h"
#include "bignum/bn_multiply.h"
#include "bignum/bn_prime.h"
#include "bignum/bn_random.h"
#include "bignum/bn_record.h"
#include "bignum/bn_shift.h"
