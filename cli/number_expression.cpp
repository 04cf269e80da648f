/*
 * Evaluates a whole-number expression exactly, with signed integers held in base 10^9 limbs.
 * EvaluateNumberExpression checks the length of the text, then ExpressionParser descends from the
 * loosest binding to the tightest (Sum, Product, Signed, Power, Primary), each level combining the
 * Integers that the lower ones return. The levels share one read position and the first error;
 * once an error is set, the returned values mean nothing and Parse reports failure. Sums and
 * products pass through Bounded, so intermediate values are held to the digit limit as well as the
 * final one.
 */
#include "cli/number_expression.h"

#include <cstdint>
#include <vector>

namespace {

// Two limbs and a carry fit 32 bits, and a product of two limbs with two more added fits 64, which
// AddMagnitudes and Multiply rely on.
constexpr uint32_t LIMB_BASE = 1000000000;  // nine decimal digits a limb
constexpr int LIMB_DIGITS = 9;

// A signed whole number: its magnitude in base 10^9, least significant limb
// first, no zero limb on top (zero has none and is never negative).
struct Integer {
  bool negative = false;
  std::vector<uint32_t> limbs;
};

// Restores the rule of Integer after a step that may leave zero limbs on top; CompareMagnitude,
// DigitCount and the tests for zero by limbs.empty() depend on it.
void Trim(Integer* value) {
  while (!value->limbs.empty() && value->limbs.back() == 0) value->limbs.pop_back();
  if (value->limbs.empty()) value->negative = false;
}

std::size_t DigitCount(const Integer& value) {
  if (value.limbs.empty()) return 1;
  // Limbs below the top one count nine digits whatever they hold: {5, 1} is 1000000005, 9 + 1
  // digits.
  std::size_t digits = (value.limbs.size() - 1) * LIMB_DIGITS;
  for (uint32_t top = value.limbs.back(); top != 0; top /= 10) ++digits;
  return digits;
}

// digits: 0-9 only, not empty.
Integer FromDigits(const std::string& digits) {
  Integer value;
  // Cut from the right, so that only the top limb may have fewer than nine digits: "1234567890123"
  // gives {567890123, 1234}.
  for (std::size_t end = digits.size(); end > 0;) {
    const std::size_t begin = end > LIMB_DIGITS ? end - LIMB_DIGITS : 0;
    uint32_t limb = 0;
    for (std::size_t i = begin; i < end; ++i) limb = limb * 10 + (digits[i] - '0');
    value.limbs.push_back(limb);
    end = begin;
  }
  Trim(&value);
  return value;
}

std::string ToDigits(const Integer& value) {
  if (value.limbs.empty()) return "0";
  std::string text = std::to_string(value.limbs.back());
  for (std::size_t i = value.limbs.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(value.limbs[i]);
    // Lower limbs get their leading zeros back; without them {5, 1} would read 15.
    text += std::string(LIMB_DIGITS - limb.size(), '0') + limb;
  }
  return text;
}

int CompareMagnitude(const Integer& a, const Integer& b) {
  // With no zero limb on top, the number with more limbs is the larger.
  if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
  for (std::size_t i = a.limbs.size(); i-- > 0;) {
    if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
  }
  return 0;
}

// |a| + |b|.
std::vector<uint32_t> AddMagnitudes(const Integer& a, const Integer& b) {
  std::vector<uint32_t> sum;
  uint32_t carry = 0;
  // A last carry adds a limb of its own: 999999999 + 1 gives {0, 1}.
  for (std::size_t i = 0; i < a.limbs.size() || i < b.limbs.size() || carry != 0; ++i) {
    uint32_t limb = carry;
    if (i < a.limbs.size()) limb += a.limbs[i];
    if (i < b.limbs.size()) limb += b.limbs[i];
    carry = limb >= LIMB_BASE ? 1 : 0;
    sum.push_back(limb - carry * LIMB_BASE);
  }
  return sum;
}

// |a| - |b| for |a| >= |b|.
std::vector<uint32_t> SubtractMagnitudes(const Integer& a, const Integer& b) {
  std::vector<uint32_t> difference;
  int64_t borrow = 0;
  // A borrow left after the top limb would be lost, hence the precondition; Add compares the
  // magnitudes first to keep it.
  for (std::size_t i = 0; i < a.limbs.size(); ++i) {
    int64_t limb = static_cast<int64_t>(a.limbs[i]) - borrow - (i < b.limbs.size() ? b.limbs[i] : 0);
    borrow = limb < 0 ? 1 : 0;
    difference.push_back(static_cast<uint32_t>(limb + borrow * LIMB_BASE));
  }
  return difference;
}

Integer Add(const Integer& a, const Integer& b) {
  Integer sum;
  if (a.negative == b.negative) {
    sum.negative = a.negative;
    sum.limbs = AddMagnitudes(a, b);
  } else if (CompareMagnitude(a, b) >= 0) {
    sum.negative = a.negative;
    sum.limbs = SubtractMagnitudes(a, b);
  } else {
    sum.negative = b.negative;
    sum.limbs = SubtractMagnitudes(b, a);
  }
  // Subtraction can leave zeros on top: 10^9 - 1 gives {999999999, 0}, and 5 - 5 gives {0}.
  Trim(&sum);
  return sum;
}

Integer Negated(Integer value) {
  value.negative = !value.negative;
  // Keeps zero from turning negative; "-0" would otherwise be refused as a negative number.
  Trim(&value);
  return value;
}

Integer Multiply(const Integer& a, const Integer& b) {
  Integer product;
  if (a.limbs.empty() || b.limbs.empty()) return product;
  std::vector<uint64_t> wide(a.limbs.size() + b.limbs.size(), 0);
  for (std::size_t i = 0; i < a.limbs.size(); ++i) {
    uint64_t carry = 0;
    for (std::size_t j = 0; j < b.limbs.size(); ++j) {
      // At most (10^9 - 1)^2 + 2 * (10^9 - 1) = 10^18 - 1, so t fits 64 bits and the carry stays
      // below the base.
      const uint64_t t = wide[i + j] + static_cast<uint64_t>(a.limbs[i]) * b.limbs[j] + carry;
      wide[i + j] = t % LIMB_BASE;
      carry = t / LIMB_BASE;
    }
    // Earlier rows end one place lower, so this place still holds 0 and takes the carry without
    // passing the base.
    wide[i + b.limbs.size()] += carry;
  }
  for (const uint64_t limb : wide) product.limbs.push_back(static_cast<uint32_t>(limb));
  product.negative = a.negative != b.negative;
  Trim(&product);
  return product;
}

// Reads the expression by recursive descent; the first error stops it.
class ExpressionParser {
 public:
  explicit ExpressionParser(const std::string& text) : m_text(text) {}

  bool Parse(Integer* value) {
    *value = Sum();
    SkipSpaces();
    // Sum stops at the first character it cannot use, and text left over is an error: "1 000"
    // fails at character 3.
    if (m_error.empty() && m_at != m_text.size()) Unreadable();
    return m_error.empty();
  }
  const std::string& Error() const { return m_error; }

 private:
  void SkipSpaces() {
    while (m_at < m_text.size() && m_text[m_at] == ' ') ++m_at;
  }
  bool Take(char c) {
    SkipSpaces();
    if (m_at < m_text.size() && m_text[m_at] == c) {
      ++m_at;
      return true;
    }
    return false;
  }
  bool IsDigit(std::size_t at) const {
    return at < m_text.size() && m_text[at] >= '0' && m_text[at] <= '9';
  }
  void Fail(const std::string& error) {
    if (m_error.empty()) m_error = error;
  }
  void Unreadable() {
    // Only ASCII characters are consumed before this point, so the byte offset is also the
    // character position, counted here from 1.
    Fail("整数の式として読めません (" + std::to_string(m_at + 1) + " 文字目)");
  }
  // Every value stays below NUMBER_EXPRESSION_MAX_DIGITS digits.
  Integer Bounded(Integer value) {
    // Checked after the operation, so a product may briefly have twice the permitted digits.
    if (DigitCount(value) > NUMBER_EXPRESSION_MAX_DIGITS) {
      Fail("値が大きすぎます (" + std::to_string(NUMBER_EXPRESSION_MAX_DIGITS) + " 桁を超えます)");
      return Integer();
    }
    return value;
  }

  Integer Sum() {
    Integer value = Product();
    // Each turn folds the next term into value, so operators group from the left: 10-3-2 is 5.
    while (m_error.empty()) {
      if (Take('+')) {
        value = Bounded(Add(value, Product()));
      } else if (Take('-')) {
        value = Bounded(Add(value, Negated(Product())));
      } else {
        break;
      }
    }
    return value;
  }

  Integer Product() {
    Integer value = Signed();
    while (m_error.empty() && Take('*')) value = Bounded(Multiply(value, Signed()));
    return value;
  }

  Integer Signed() {
    // A leading sign binds looser than ^: -2^2 is -(2^2) = -4, while (-2)^2 is 4.
    if (Take('-')) return Negated(Signed());
    if (Take('+')) return Signed();
    return Power();
  }

  // base ^ exponent, the exponent itself signed and a power: 2^-1 is no
  // whole number, 2^3^2 is 2^9.
  Integer Power() {
    const Integer base = Primary();
    if (!m_error.empty() || !Take('^')) return base;
    const Integer exponent = Signed();
    if (!m_error.empty()) return Integer();
    const bool unit = base.limbs.size() == 1 && base.limbs[0] == 1;
    if (exponent.negative && !unit) {
      Fail("負の指数では整数になりません");
      return Integer();
    }
    Integer result;
    result.limbs = {1};
    // 0^0 gives 1 and 0 to a positive power 0; a negative exponent of 0 was refused above.
    if (base.limbs.empty()) return exponent.limbs.empty() ? result : Integer();
    if (unit) {
      // The base 10^9 is even, so the lowest limb alone gives the parity: (-1)^-3 is -1.
      const bool odd = !exponent.limbs.empty() && exponent.limbs[0] % 2 == 1;
      result.negative = base.negative && odd;
      return result;
    }
    // From |base| >= 2 on, base^e has more than e / 3.33 digits.
    if (exponent.limbs.size() > 1 || exponent.limbs[0] > 4 * NUMBER_EXPRESSION_MAX_DIGITS) {
      return Bounded(FromDigits(std::string(NUMBER_EXPRESSION_MAX_DIGITS + 1, '9')));
    }
    Integer square = base;
    // Binary powers: for 3^5, e = 5 makes result 3 and square 9, e = 2 makes square 81, e = 1
    // makes result 243.
    for (uint32_t e = exponent.limbs[0]; e != 0 && m_error.empty(); e /= 2) {
      if (e % 2 == 1) result = Bounded(Multiply(result, square));
      // No squaring on the last turn: its value would go unused, yet could pass the digit limit
      // when the result does not.
      if (e > 1) square = Bounded(Multiply(square, square));
    }
    return result;
  }

  Integer Primary() {
    SkipSpaces();
    if (Take('(')) {
      const Integer value = Sum();
      if (m_error.empty() && !Take(')')) Unreadable();
      return value;
    }
    if (!IsDigit(m_at)) {
      Unreadable();
      return Integer();
    }
    return Literal();
  }

  // digits [. digits] [e [+|-] digits]: whole once the exponent has moved
  // the point.
  Integer Literal() {
    std::string digits;
    while (IsDigit(m_at)) digits += m_text[m_at++];
    std::size_t fractionDigits = 0;
    if (m_at < m_text.size() && m_text[m_at] == '.') {
      ++m_at;
      if (!IsDigit(m_at)) {
        Unreadable();
        return Integer();
      }
      while (IsDigit(m_at)) {
        digits += m_text[m_at++];
        ++fractionDigits;
      }
    }
    long long exponent = 0;
    if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
      ++m_at;
      bool negative = false;
      if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-')) {
        negative = m_text[m_at++] == '-';
      }
      if (!IsDigit(m_at)) {
        Unreadable();
        return Integer();
      }
      while (IsDigit(m_at)) {
        // Past this, any non-zero value has too many digits.
        if (exponent <= static_cast<long long>(NUMBER_EXPRESSION_MAX_DIGITS) * 10) {
          exponent = exponent * 10 + (m_text[m_at] - '0');
        }
        ++m_at;
      }
      if (negative) exponent = -exponent;
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return Integer();  // 0, 0.0, 0e5
    // Leading zeros must not count towards the digit limit below.
    digits.erase(0, first);
    // digits holds the number without its point: 1.5e3 is "15" with shift 3 - 1 = 2, so 1500.
    const long long shift = exponent - static_cast<long long>(fractionDigits);
    if (shift >= 0) {
      if (static_cast<long long>(digits.size()) + shift >
          static_cast<long long>(NUMBER_EXPRESSION_MAX_DIGITS)) {
        // Refused before any zeros are appended, so a huge exponent costs no memory for them; a
        // number one digit too long makes Bounded set the error.
        return Bounded(FromDigits(std::string(NUMBER_EXPRESSION_MAX_DIGITS + 1, '9')));
      }
      digits.append(static_cast<std::size_t>(shift), '0');
    } else {
      const std::size_t drop = static_cast<std::size_t>(-shift);
      const std::size_t zeros = digits.size() - 1 - digits.find_last_not_of('0');
      // Only trailing zeros may be dropped: 1.50e1 ("150", shift -1) becomes 15, but 1.25e1 has
      // none to drop. The first digit is not 0, so at least one digit remains.
      if (drop > zeros) {
        Fail("整数になりません (小数を含みます)");
        return Integer();
      }
      digits.erase(digits.size() - drop);
    }
    return Bounded(FromDigits(digits));
  }

  // A reference, not a copy: the text must outlive the parser.
  const std::string& m_text;
  std::size_t m_at = 0;
  std::string m_error;
};

}  // namespace

bool IsNumberExpression(const std::string& text) {
  // Empty text counts as an expression, and evaluating it fails at character 1. Digits alone do
  // not count, but a sign or a space among them does.
  return text.empty() || text.find_first_not_of("0123456789") != std::string::npos;
}

bool EvaluateNumberExpression(const std::string& text, std::string* digits, std::string* error) {
  // The parser recurses on signs, parentheses and ^, so this limit also bounds its depth.
  if (text.size() > NUMBER_EXPRESSION_MAX_CHARS) {
    *error = "式が長すぎます (" + std::to_string(NUMBER_EXPRESSION_MAX_CHARS) + " 文字を超えます)";
    return false;
  }
  ExpressionParser parser(text);
  Integer value;
  if (!parser.Parse(&value)) {
    *error = parser.Error();
    return false;
  }
  // Only the final value must not be negative: 3-5+4 passes through -2 and gives 2. On failure
  // *digits is left as it was.
  if (value.negative) {
    *error = "負の数です";
    return false;
  }
  *digits = ToDigits(value);
  return true;
}
