// The shared formats' foundations: the byte reader's bounds and the
// writer's refusal to store outside its bytes.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "format/byte_reader.h"
#include "format/byte_writer.h"

namespace {

TEST(ByteReader, ReadsLittleEndianOnlyWhereAllItsBytesLie) {
  const std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0xFF};
  const CByteReader reader(bytes);
  struct Case {
    int64_t offset;
    int width;
    bool inside;
  };
  const Case cases[] = {
      {0, 1, true},   {4, 1, true},   {5, 1, false},  {-1, 1, false},
      {3, 2, true},   {4, 2, false},  {1, 4, true},   {2, 4, false},
      {-3, 4, false}, {INT64_MAX, 1, false}, {INT64_MAX - 1, 4, false}, {INT64_MIN, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset) + ", width " + std::to_string(c.width));
    EXPECT_EQ(reader.Holds(c.offset, c.width), c.inside);
    bool read = false;
    if (c.width == 1) {
      uint8_t v = 0x5A;
      read = reader.ReadU8(c.offset, v);
      if (!read) {
        EXPECT_EQ(v, 0x5A);  // left as it was
      }
    } else if (c.width == 2) {
      uint16_t v = 0x5A5A;
      read = reader.ReadU16(c.offset, v);
      if (!read) {
        EXPECT_EQ(v, 0x5A5A);
      }
    } else {
      int32_t v = 0x5A5A;
      read = reader.ReadS32(c.offset, v);
      if (!read) {
        EXPECT_EQ(v, 0x5A5A);
      }
    }
    EXPECT_EQ(read, c.inside);
    EXPECT_EQ(reader.Span(c.offset, c.width).size(), c.inside ? size_t(c.width) : 0u);
  }
  EXPECT_EQ(reader.U16(0), 0x0201);
  EXPECT_EQ(reader.U32(0), 0x04030201u);
  EXPECT_EQ(reader.S32(1), int32_t(0xFF040302u));  // negative: the sign comes from the last byte
  EXPECT_EQ(reader.S32(2), 0);                      // past the end: 0
  EXPECT_TRUE(reader.From(5).empty());
  EXPECT_EQ(reader.From(4).size(), 1u);
  EXPECT_FALSE(CByteReader().Holds(0, 1));
  EXPECT_TRUE(CByteReader().Holds(0, 0));
}

TEST(ByteWriter, AppendsLittleEndianAndStoresOnlyInside) {
  std::vector<uint8_t> out;
  AppendU8(out, 0x1FF);
  AppendU16(out, 0x12345);
  AppendS32(out, -2);
  AppendField(out, "abcdef", 4);
  AppendField(out, "x", 3);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xFF, 0x45, 0x23, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd', 'x', 0, 0}));

  std::vector<uint8_t> place(6, 0);
  EXPECT_TRUE(StoreS32(place, 2, 0x01020304));
  EXPECT_TRUE(StoreU16(place, 0, 0xBEEF));
  EXPECT_EQ(place, (std::vector<uint8_t>{0xEF, 0xBE, 0x04, 0x03, 0x02, 0x01}));
  const std::vector<uint8_t> before = place;
  EXPECT_FALSE(StoreS32(place, 3, 0));
  EXPECT_FALSE(StoreU16(place, 5, 0));
  EXPECT_FALSE(StoreU32(place, SIZE_MAX - 1, 0));
  EXPECT_EQ(place, before);
}

}  // namespace
