#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvek
{

/** Reads numbers out of a byte range and knows its bounds: every read past the end fails
    cleanly (returns false and leaves the output untouched) instead of reading outside.
    Offsets and sizes are 64-bit, so no length from a file can wrap them. */
class ByteReader
{
public:
    ByteReader (const void* data, size_t size) noexcept
        : bytes (static_cast<const uint8_t*> (data)), length ((uint64_t) size) {}

    uint64_t size() const noexcept                  { return length; }
    const uint8_t* data() const noexcept            { return bytes; }

    /** True when count bytes starting at offset lie inside the range. */
    bool contains (uint64_t offset, uint64_t count) const noexcept
    {
        return offset <= length && count <= length - offset;
    }

    bool readU8 (uint64_t offset, uint8_t& out) const noexcept
    {
        if (! contains (offset, 1)) return false;
        out = bytes[offset];
        return true;
    }

    bool readU16LE (uint64_t offset, uint16_t& out) const noexcept
    {
        if (! contains (offset, 2)) return false;
        out = (uint16_t) (bytes[offset] | (bytes[offset + 1] << 8));
        return true;
    }

    bool readU32LE (uint64_t offset, uint32_t& out) const noexcept
    {
        if (! contains (offset, 4)) return false;
        out = (uint32_t) bytes[offset]
            | ((uint32_t) bytes[offset + 1] << 8)
            | ((uint32_t) bytes[offset + 2] << 16)
            | ((uint32_t) bytes[offset + 3] << 24);
        return true;
    }

    bool readU32BE (uint64_t offset, uint32_t& out) const noexcept
    {
        if (! contains (offset, 4)) return false;
        out = ((uint32_t) bytes[offset] << 24)
            | ((uint32_t) bytes[offset + 1] << 16)
            | ((uint32_t) bytes[offset + 2] << 8)
            | (uint32_t) bytes[offset + 3];
        return true;
    }

    bool readFloat32LE (uint64_t offset, float& out) const noexcept
    {
        uint32_t bits = 0;
        if (! readU32LE (offset, bits)) return false;
        std::memcpy (&out, &bits, sizeof (out));
        return true;
    }

    /** True when the bytes at offset equal the given ones (false past the end). */
    bool matches (uint64_t offset, const char* text, size_t count) const noexcept
    {
        return contains (offset, count) && std::memcmp (bytes + offset, text, count) == 0;
    }

private:
    const uint8_t* bytes;
    uint64_t length;
};

} // namespace orvek
