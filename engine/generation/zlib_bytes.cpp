/*
 * Compresses a buffer in one call and inflates one chunk by chunk, reporting failure as an empty
 * vector or as nothing.
 */
#include "generation/zlib_bytes.h"

#include <zlib.h>

namespace engine {

std::vector<uint8_t> zlibCompress(std::span<const uint8_t> bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK)
    return {};
  // The buffer was sized for the worst case; compress2 has since set size to the bytes really
  // written.
  out.resize(size);
  return out;
}

std::optional<std::vector<uint8_t>> zlibInflate(std::span<const uint8_t> bytes, size_t maxSize) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  std::vector<uint8_t> out;
  uint8_t chunk[16384];
  stream.next_in = const_cast<Bytef *>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    // Checked after each chunk, so the output passes the limit by at most one chunk before the
    // loop ends.
    if (out.size() > maxSize) status = Z_MEM_ERROR;
    // With no input left and room still in the chunk, the stream was cut short. A full chunk may
    // have more output waiting, so the loop goes on.
    if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) status = Z_BUF_ERROR;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace engine
