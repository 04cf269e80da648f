/*
 * Parses by recursive descent over one shared position, m_pos. Value skips white space, picks a
 * parser by the next character, and Array and Object call Value again for what they hold. On
 * success each parser leaves m_pos just past its text; a failure passes straight up and leaves the
 * result partly filled.
 */
#include "tests/cli/json_reader.h"

#include <cctype>
#include <cstdlib>

namespace {

// Holds a reference to the text, which must outlive it, and reads one document, as m_pos is never
// set back.
class Reader {
 public:
  explicit Reader(const std::string& text) : m_text(text) {}

  bool Document(JsonValue* value) {
    if (!Value(value)) return false;
    SkipSpace();
    // Anything left over is an error: for "1 2" the position stops at 2 of 3.
    return m_pos == m_text.size();
  }

 private:
  void SkipSpace() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\n' ||
                                     m_text[m_pos] == '\r' || m_text[m_pos] == '\t')) {
      ++m_pos;
    }
  }

  // Leaves m_pos alone on a mismatch, so the next alternative starts at the same character.
  bool Literal(const char* word) {
    const std::string w(word);
    if (m_text.compare(m_pos, w.size(), w) != 0) return false;
    m_pos += w.size();
    return true;
  }

  bool Value(JsonValue* value) {
    SkipSpace();
    if (m_pos >= m_text.size()) return false;
    const char c = m_text[m_pos];
    if (c == '{') return Object(value);
    if (c == '[') return Array(value);
    if (c == '"') {
      value->kind = JsonValue::STRING;
      return String(&value->text);
    }
    if (Literal("true")) {
      value->kind = JsonValue::BOOLEAN;
      value->boolean = true;
      return true;
    }
    // boolean is not set here: it is still false because callers pass a fresh JsonValue.
    if (Literal("false")) {
      value->kind = JsonValue::BOOLEAN;
      return true;
    }
    if (Literal("null")) {
      value->kind = JsonValue::NUL;
      return true;
    }
    return Number(value);
  }

  // Collects a run of number characters and lets strtod judge it: the run must be consumed whole.
  // "1.5" passes, while "1.2.3" fails because strtod stops after "1.2".
  bool Number(JsonValue* value) {
    const std::string::size_type start = m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == '-') ++m_pos;
    while (m_pos < m_text.size() &&
           (std::isdigit(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '.' ||
            m_text[m_pos] == 'e' || m_text[m_pos] == 'E' || m_text[m_pos] == '+')) {
      ++m_pos;
    }
    if (m_pos == start) return false;
    const std::string digits = m_text.substr(start, m_pos - start);
    char* end = nullptr;
    value->kind = JsonValue::NUMBER;
    // Kept beside the double, which cannot hold a value such as 18446744073709551615 exactly.
    value->text = digits;
    value->number = std::strtod(digits.c_str(), &end);
    return end == digits.c_str() + digits.size();
  }

  bool String(std::string* text) {
    ++m_pos;  // the opening quote
    while (m_pos < m_text.size()) {
      const char c = m_text[m_pos++];
      if (c == '"') return true;
      // Control characters must be escaped inside a string. Without the cast, UTF-8 bytes from
      // 0x80 up would be negative where char is signed, and be rejected here.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        *text += c;
        continue;
      }
      if (m_pos >= m_text.size()) return false;
      const char e = m_text[m_pos++];
      switch (e) {
        case '"': *text += '"'; break;
        case '\\': *text += '\\'; break;
        case '/': *text += '/'; break;
        case 'n': *text += '\n'; break;
        case 'r': *text += '\r'; break;
        case 't': *text += '\t'; break;
        case 'b': *text += '\b'; break;
        case 'f': *text += '\f'; break;
        case 'u': {
          if (m_pos + 4 > m_text.size()) return false;
          const long code = std::strtol(m_text.substr(m_pos, 4).c_str(), nullptr, 16);
          m_pos += 4;
          if (code >= 0x80) return false;  // the writer escapes control characters only
          *text += static_cast<char>(code);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  bool Array(JsonValue* value) {
    value->kind = JsonValue::ARRAY;
    ++m_pos;
    SkipSpace();
    // The empty array is settled before the loop, so inside it a value must follow each comma:
    // "[1,]" fails when Value meets the bracket.
    if (m_pos < m_text.size() && m_text[m_pos] == ']') {
      ++m_pos;
      return true;
    }
    for (;;) {
      JsonValue item;
      if (!Value(&item)) return false;
      value->items.push_back(item);
      SkipSpace();
      if (m_pos >= m_text.size()) return false;
      const char c = m_text[m_pos++];
      if (c == ']') return true;
      if (c != ',') return false;
    }
  }

  bool Object(JsonValue* value) {
    value->kind = JsonValue::OBJECT;
    ++m_pos;
    SkipSpace();
    if (m_pos < m_text.size() && m_text[m_pos] == '}') {
      ++m_pos;
      return true;
    }
    for (;;) {
      SkipSpace();
      std::string name;
      // String skips the opening quote without looking at it, so it has to be checked here.
      if (m_pos >= m_text.size() || m_text[m_pos] != '"' || !String(&name)) return false;
      SkipSpace();
      if (m_pos >= m_text.size() || m_text[m_pos++] != ':') return false;
      JsonValue member;
      if (!Value(&member)) return false;
      if (!value->members.emplace(name, member).second) return false;  // duplicate name
      SkipSpace();
      if (m_pos >= m_text.size()) return false;
      const char c = m_text[m_pos++];
      if (c == '}') return true;
      if (c != ',') return false;
    }
  }

  const std::string& m_text;
  std::string::size_type m_pos = 0;
};

}  // namespace

// An absent name gives a shared NUL value and inserts nothing, so chained lookups such as
// v["a"]["b"] work even when "a" is missing.
const JsonValue& JsonValue::operator[](const std::string& name) const {
  static const JsonValue none;
  const auto it = members.find(name);
  return it == members.end() ? none : it->second;
}

bool ReadJson(const std::string& text, JsonValue* value) {
  *value = JsonValue();
  // The parsers append to text, items and members, so they rely on the value having been reset
  // first.
  return Reader(text).Document(value);
}
