// libFuzzer target for the blob checks: whatever the bytes, ValidateBlob must not read outside them,
// and what it accepts must really fit in them.
#include "favorites/BlobLayout.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto info = ValidateBlob(data, size);
    if (!info)
        return 0;

    const BlobHeader& h = info->header;
    size_t end = info->pixelOffset + info->pixelBytes;
    if (end > size || end < info->pixelOffset || info->pixelOffset != kBlobHeaderSize + 4 * info->colourEntries ||
        info->rowBytes * static_cast<size_t>(h.height) != info->pixelBytes ||
        BlobSize(h.width, h.height, h.bitsPerPixel) != end || info->rowBytes % 4 != 0 ||
        info->rowBytes * 8 < static_cast<size_t>(h.width) * h.bitsPerPixel)
        std::abort();

    // Read every byte a decoder would read, so that the sanitizer sees any overrun.
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < end; ++i)
        sum = static_cast<uint8_t>(sum + data[i]);

    uint8_t copy[kBlobHeaderSize];
    WriteBlobHeader(ReadBlobHeader(data), copy);
    if (std::memcmp(copy, data, kBlobHeaderSize) != 0)
        std::abort();
    return 0;
}
