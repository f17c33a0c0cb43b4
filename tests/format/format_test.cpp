// The shared formats' foundations: the byte reader's bounds, the writer's
// refusal to store outside its bytes, the one rule for bad UTF-8 and the
// code page table's round trip.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "format/byte_reader.h"
#include "format/byte_writer.h"
#include "format/code_page.h"
#include "format/utf8.h"

namespace {

// Each case checks that Holds and the matching read agree, and that a failed read leaves its
// output untouched. The offsets near INT64_MAX and INT64_MIN check that offset plus width cannot
// wrap around into range: INT64_MAX - 1 with width 4 would overflow if the two were added.
TEST(ByteReader, ReadsLittleEndianOnlyWhereAllItsBytesLie) {
  const std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0xFF};
  const CByteReader reader(bytes);
  struct Case {
    int64_t offset;
    int width;
    bool inside;
  };
  // Five bytes lie at offsets 0 to 4. So {3, 2} covers bytes 3 and 4, and {1, 4} covers bytes 1 to
  // 4, while {4, 2} and {2, 4} each need a byte at offset 5.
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
      // The width-4 cases go through ReadS32, and 0x5A5A is only a marker that shows whether the
      // output was overwritten.
      int32_t v = 0x5A5A;
      read = reader.ReadS32(c.offset, v);
      if (!read) {
        EXPECT_EQ(v, 0x5A5A);
      }
    }
    EXPECT_EQ(read, c.inside);
    // Span gives either all the asked bytes or none at all, never a shortened span.
    EXPECT_EQ(reader.Span(c.offset, c.width).size(), c.inside ? size_t(c.width) : 0u);
  }
  EXPECT_EQ(reader.U16(0), 0x0201);
  EXPECT_EQ(reader.U32(0), 0x04030201u);
  // Bytes 1 to 4 are 02 03 04 FF, read little-endian, so 0xFF becomes the top byte and the value
  // is negative.
  EXPECT_EQ(reader.S32(1), int32_t(0xFF040302u));  // negative: the sign comes from the last byte
  EXPECT_EQ(reader.S32(2), 0);                      // past the end: 0
  EXPECT_TRUE(reader.From(5).empty());
  EXPECT_EQ(reader.From(4).size(), 1u);
  // An empty reader holds only a zero-width span at offset 0.
  EXPECT_FALSE(CByteReader().Holds(0, 1));
  EXPECT_TRUE(CByteReader().Holds(0, 0));
}

// The append calls keep only the low bytes of their value: 0x1FF gives FF, 0x12345 gives 45 23,
// and -2 gives FE FF FF FF. AppendField cuts "abcdef" to four bytes and pads "x" with zeros to
// three.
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
  // Offset 3 plus 4 bytes and offset 5 plus 2 bytes both end at 7, past the six bytes. SIZE_MAX -
  // 1 plus 4 would wrap. Comparing with before shows that no refused store wrote part of its
  // bytes.
  EXPECT_FALSE(StoreS32(place, 3, 0));
  EXPECT_FALSE(StoreU16(place, 5, 0));
  EXPECT_FALSE(StoreU32(place, SIZE_MAX - 1, 0));
  EXPECT_EQ(place, before);
}

// Every bad sequence decodes as U+FFFD, not valid, and moves one byte on.
TEST(Utf8, BadBytesGiveOneReplacementEachAndGoodCharactersSurvive) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<char32_t> codes;  // what the decoder gives, character by character
    std::vector<bool> valid;
  };
  const char32_t R = UTF8_REPLACEMENT;
  const Case cases[] = {
      {"ASCII", "Az", {'A', 'z'}, {true, true}},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", {0xE9, 0x20AC, 0x1F3B5}, {true, true, true}},
      {"a literal U+FFFD is valid", "\xEF\xBF\xBD", {R}, {true}},
      {"a lone continuation byte", "\x80" "A", {R, 'A'}, {false, true}},
      {"a byte that begins nothing", "\xFF\xFE" "A", {R, R, 'A'}, {false, false, true}},
      {"cut short by a plain byte", "\xE2\x82" "A", {R, R, 'A'}, {false, false, true}},
      {"cut short by the end", "A\xF0\x9F\x8E", {'A', R, R, R}, {true, false, false, false}},
      {"overlong NUL", "\xC0\x80", {R, R}, {false, false}},
      {"overlong font code", "\xC0\x82" "x", {R, R, 'x'}, {false, false, true}},
      {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}, {false, false, false}},
      {"a surrogate", "\xED\xA0\x80", {R, R, R}, {false, false, false}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}, {false, false, false, false}},
      {"the last character", "\xF4\x8F\xBF\xBF", {0x10FFFF}, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char32_t> codes;
    std::vector<bool> valid;
    // at is advanced only by DecodeUtf8Char, one byte after each bad sequence. That is why a
    // cut-short four-byte sequence yields three replacements.
    for (size_t at = 0; at < c.bytes.size();) {
      const Utf8Char ch = DecodeUtf8Char(c.bytes, at);
      codes.push_back(ch.code);
      valid.push_back(ch.valid);
    }
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(valid, c.valid);
  }
  // Decoding from past the end of "ab" still moves one byte on, from 3 to 4.
  size_t past = 3;
  EXPECT_FALSE(DecodeUtf8Char("ab", past).valid);  // at the end: bad, and nothing read
  EXPECT_EQ(past, 4u);

  std::string back;
  for (char32_t cp : {char32_t('A'), char32_t(0xE9), char32_t(0x20AC), char32_t(0x1F3B5)}) AppendUtf8(back, cp);
  EXPECT_EQ(back, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
}

// Byte 0 is not checked. CodePageCode is checked only from 0x20 up, the bytes that
// CodePageCharacter maps back.
TEST(CodePage, EveryCp437ByteComesBackFromItsCharacter) {
  for (int c = 1; c < 256; ++c) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(uint8_t(c))), c) << "byte " << c;
    if (c >= 0x20) {
      EXPECT_EQ(CodePageCode(CodePage::CP437, CodePageCharacter(CodePage::CP437, uint8_t(c))), c);
    }
  }
  EXPECT_EQ(UnicodeToCp437(0x25A0), 0xFE);  // the block of the reader's messages
  EXPECT_EQ(UnicodeToCp437(0x4E00), -1);
  // In LATIN1, 0x85 encodes as its own byte, yet CodePageCode gives -1 for it.
  EXPECT_EQ(EncodeChar(CodePage::LATIN1, 0x85), 0x85);  // text keeps a byte that no glyph draws
  EXPECT_EQ(CodePageCode(CodePage::LATIN1, 0x85), -1);
}

}  // namespace
