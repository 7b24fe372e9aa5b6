/*
 * Compresses text to gzip and inflates gzip bodies with zlib. Inflater and Deflater each own one
 * z_stream for a single call and end it on every exit, thrown errors included. Both loops hand
 * zlib input through feed, at most UINT_MAX bytes at a time, and grow the output string by up to
 * kChunk per round, then trim it to what zlib wrote. gunzip reports oversized or broken input as a
 * value, while gzip throws when zlib fails.
 */
#include "platform/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "lib/error.h"

namespace wv {
namespace {

// zlib's windowBits for a gzip wrapper rather than a zlib one.
constexpr int kGzipWindow = 15 + 16;
constexpr std::size_t kChunk = 256 * 1024;

struct Inflater {
  z_stream stream{};
  Inflater() {
    if (inflateInit2(&stream, kGzipWindow) != Z_OK) throw Error("zlib could not start");
  }
  ~Inflater() { inflateEnd(&stream); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

struct Deflater {
  z_stream stream{};
  Deflater() {
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
      throw Error("zlib could not start");
    }
  }
  ~Deflater() { deflateEnd(&stream); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
};

// zlib counts in unsigned int: larger inputs are fed in pieces.
void feed(z_stream& stream, std::string_view& rest) {
  // Moves rest past the piece handed to zlib, so callers feed again once avail_in reaches zero and
  // rest is not empty.
  const std::size_t piece = std::min<std::size_t>(rest.size(), UINT_MAX);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rest.data()));
  stream.avail_in = static_cast<uInt>(piece);
  rest.remove_prefix(piece);
}

}  // namespace

std::variant<std::string, InflateFailure> gunzip(std::string_view compressed, std::size_t limit) {
  Inflater inflater;
  z_stream& stream = inflater.stream;
  std::string out;
  std::string_view rest = compressed;
  feed(stream, rest);
  for (;;) {
    // One byte past the limit tells a stream that ends at it from one that goes on.
    const std::size_t room = std::min(kChunk, limit + 1 - out.size());
    const std::size_t start = out.size();
    out.resize(start + room);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + start);
    stream.avail_out = static_cast<uInt>(room);
    const int result = inflate(&stream, Z_NO_FLUSH);
    out.resize(start + room - stream.avail_out);
    if (out.size() > limit) return InflateFailure::TooLarge;
    if (stream.avail_in == 0 && !rest.empty()) feed(stream, rest);
    if (result == Z_STREAM_END) {
      // Anything after the stream's end is not part of one gzip body.
      if (stream.avail_in != 0 || !rest.empty()) return InflateFailure::Corrupt;
      return out;
    }
    // All input used while output room is left, with no stream end, means the body was cut short.
    // Z_BUF_ERROR is also taken as corrupt here.
    if (result != Z_OK || (stream.avail_in == 0 && stream.avail_out != 0)) {
      return InflateFailure::Corrupt;
    }
  }
}

std::string gzip(std::string_view text) {
  Deflater deflater;
  z_stream& stream = deflater.stream;
  std::string out;
  std::string_view rest = text;
  feed(stream, rest);
  for (;;) {
    const std::size_t start = out.size();
    out.resize(start + kChunk);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + start);
    stream.avail_out = static_cast<uInt>(kChunk);
    // Z_FINISH is asked for only once the last piece has been fed.
    const int result = deflate(&stream, rest.empty() ? Z_FINISH : Z_NO_FLUSH);
    out.resize(start + kChunk - stream.avail_out);
    if (result == Z_STREAM_END) return out;
    // Z_BUF_ERROR only means no progress this round; the next round gives fresh output room.
    if (result != Z_OK && result != Z_BUF_ERROR) throw Error("zlib could not compress");
    if (stream.avail_in == 0 && !rest.empty()) feed(stream, rest);
  }
}

}  // namespace wv
