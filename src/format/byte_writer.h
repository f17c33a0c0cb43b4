// Little-endian values written as bytes: appended to the end of a byte
// vector, or stored into a place already written (for a size or an offset
// known only after what follows it). A store is checked against the size of
// the bytes it writes into and writes nothing when it would reach outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Each keeps the low bits of `value` that its width holds.
void AppendU8(std::vector<uint8_t>& out, uint32_t value);
void AppendU16(std::vector<uint8_t>& out, uint32_t value);
void AppendU32(std::vector<uint8_t>& out, uint32_t value);
void AppendS32(std::vector<uint8_t>& out, int32_t value);
// A text field of fixed width: the first `width` bytes of `text`, padded
// with NUL bytes.
void AppendField(std::vector<uint8_t>& out, std::string_view text, size_t width);

// True when written; false, with nothing written, when the value's bytes
// would not all lie inside `bytes`.
bool StoreU16(std::span<uint8_t> bytes, size_t offset, uint32_t value);
bool StoreU32(std::span<uint8_t> bytes, size_t offset, uint32_t value);
bool StoreS32(std::span<uint8_t> bytes, size_t offset, int32_t value);
