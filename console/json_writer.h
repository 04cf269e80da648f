// A small writer of one JSON value as compact text, for --json.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Values are written in order; inside an object each value follows its Key.
// The caller keeps the nesting balanced.
class CJsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(const std::string& name);
  // A UTF-8 string; quotes, backslashes and control characters are escaped.
  void String(const std::string& text);
  void Number(uint64_t value);
  // A non-negative integer of any size, given as its decimal digits (leading
  // zeros are dropped): exact in the text, however large.
  void Integer(const std::string& digits);
  // A number with fractionDigits digits after the point; null when value is
  // not finite, which JSON cannot hold.
  void Decimal(double value, int fractionDigits);
  void Bool(bool value);
  void Null();

  const std::string& Text() const { return m_text; }

 private:
  void BeforeValue();
  void AppendQuoted(const std::string& text);

  std::string m_text;
  // One entry per open object or array: true until its first member.
  std::vector<bool> m_firstMember;
  bool m_afterKey = false;
};
