// The JSON writer, read back by an independent reader.
#include <gtest/gtest.h>

#include "console/json_writer.h"
#include "tests/cli/json_reader.h"

namespace {

// Writes one document with filled and empty containers and each kind of value, then checks it
// twice: byte for byte, and read back through ReadJson.
TEST(JsonWriterTest, NestingSeparatorsAndEscapes) {
  CJsonWriter json;
  json.BeginObject();
  json.Key("text");
  json.String("テスト: \"a\\b\"\r\n\t\x01");
  json.Key("list");
  json.BeginArray();
  json.Number(0);
  // 2^64 - 1: a detour through double would end in 616 instead of 615.
  json.Number(18446744073709551615ull);
  json.BeginObject();
  json.EndObject();
  json.BeginArray();
  json.EndArray();
  json.EndArray();
  json.Key("yes");
  json.Bool(true);
  json.Key("no");
  json.Bool(false);
  json.Key("none");
  json.Null();
  json.EndObject();

  EXPECT_EQ(json.Text(),
            "{\"text\":\"テスト: \\\"a\\\\b\\\"\\r\\n\\t\\u0001\",\"list\":[0,18446744073709551615,"
            "{},[]],\"yes\":true,\"no\":false,\"none\":null}");
  JsonValue value;
  ASSERT_TRUE(ReadJson(json.Text(), &value));
  EXPECT_EQ(value["text"].text, "テスト: \"a\\b\"\r\n\t\x01");
  ASSERT_EQ(value["list"].items.size(), 4u);
  EXPECT_EQ(value["list"].items[2].kind, JsonValue::OBJECT);
  EXPECT_EQ(value["list"].items[3].kind, JsonValue::ARRAY);
  EXPECT_TRUE(value["yes"].boolean);
  EXPECT_EQ(value["no"].kind, JsonValue::BOOLEAN);
  EXPECT_EQ(value["none"].kind, JsonValue::NUL);
}

}  // namespace
