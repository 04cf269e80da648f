/*
 * Appends JSON to one growing string, with commas placed by BeforeValue, which runs ahead of each
 * key and value. A stack with one flag per open container tells whether a comma is due, and
 * m_afterKey exempts the value that follows a key. In {"a":1,"b":2} only the second key finds its
 * object's flag cleared and so writes a comma.
 */
#include "console/json_writer.h"

#include <cmath>
#include <cstdio>

#include "console/number_text.h"

void CJsonWriter::BeforeValue() {
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  // A value outside any container has no flag to consult and gets no comma.
  if (!m_firstMember.empty()) {
    if (!m_firstMember.back()) m_text += ',';
    m_firstMember.back() = false;
  }
}

void CJsonWriter::BeginObject() {
  BeforeValue();
  m_text += '{';
  m_firstMember.push_back(true);
}

void CJsonWriter::EndObject() {
  m_text += '}';
  m_firstMember.pop_back();
}

void CJsonWriter::BeginArray() {
  BeforeValue();
  m_text += '[';
  m_firstMember.push_back(true);
}

void CJsonWriter::EndArray() {
  m_text += ']';
  m_firstMember.pop_back();
}

void CJsonWriter::Key(const std::string& name) {
  BeforeValue();
  AppendQuoted(name);
  m_text += ':';
  m_afterKey = true;
}

void CJsonWriter::String(const std::string& text) {
  BeforeValue();
  AppendQuoted(text);
}

void CJsonWriter::Number(uint64_t value) {
  BeforeValue();
  m_text += std::to_string(value);
}

void CJsonWriter::Decimal(double value, int fractionDigits) {
  // Null calls BeforeValue itself, so this check must come first or the separator would be handled
  // twice.
  if (!std::isfinite(value)) {
    Null();
    return;
  }
  BeforeValue();
  m_text += FixedText(value, fractionDigits);
}

void CJsonWriter::Integer(const std::string& digits) {
  BeforeValue();
  // Empty or all-zero digits still have to give a valid number, "0".
  const std::string::size_type first = digits.find_first_not_of('0');
  m_text += first == std::string::npos ? "0" : digits.substr(first);
}

void CJsonWriter::Bool(bool value) {
  BeforeValue();
  m_text += value ? "true" : "false";
}

void CJsonWriter::Null() {
  BeforeValue();
  m_text += "null";
}

void CJsonWriter::AppendQuoted(const std::string& text) {
  m_text += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        m_text += "\\\"";
        break;
      case '\\':
        m_text += "\\\\";
        break;
      case '\n':
        m_text += "\\n";
        break;
      case '\r':
        m_text += "\\r";
        break;
      case '\t':
        m_text += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          m_text += escape;
        } else {
          m_text += c;  // UTF-8 bytes pass through
        }
    }
  }
  m_text += '"';
}
