// A strict reader of JSON text for the tests: enough of the grammar to read
// back what --json writes and to reject anything malformed.
#pragma once

#include <map>
#include <string>
#include <vector>

struct JsonValue {
  enum Kind { NUL, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT } kind = NUL;
  bool boolean = false;
  double number = 0;
  std::string text;  // a string's text, or a number's as written (exact)
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  // The member name; a NUL value when there is none.
  const JsonValue& operator[](const std::string& name) const;
  bool Has(const std::string& name) const { return members.count(name) != 0; }
};

// Parses text, which must hold exactly one value (white space around it is
// allowed). Returns false for malformed text.
bool ReadJson(const std::string& text, JsonValue* value);
