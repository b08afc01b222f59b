// A stored-image blob of any size and depth whose bytes after the header (colour table and rows) come
// from a simple generator, for the tests that decode blobs of every kind.
#pragma once

#include "favorites/BlobLayout.h"

#include <cstdint>
#include <vector>

namespace test {

inline std::vector<uint8_t> GeneratedBlob(int width, int height, int bitsPerPixel, int seed)
{
    std::vector<uint8_t> blob(BlobSize(width, height, bitsPerPixel));
    BlobHeader header;
    header.headerSize = kBlobHeaderSize;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bitsPerPixel = static_cast<uint16_t>(bitsPerPixel);
    WriteBlobHeader(header, blob.data());
    uint32_t state = 2166136261u + static_cast<uint32_t>(seed);
    for (size_t i = kBlobHeaderSize; i < blob.size(); ++i) {
        state = state * 1103515245u + 12345u;
        blob[i] = static_cast<uint8_t>(state >> 16);
    }
    return blob;
}

} // namespace test
