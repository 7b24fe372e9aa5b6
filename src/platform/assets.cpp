/*
 * Finds embedded page files by path and inflates their Brotli data. An unknown path falls back to
 * index.html. Decompression streams through a fixed 64 KiB buffer until the decoder reports
 * success or failure.
 */
#include "platform/assets.h"

#include <brotli/decode.h>

#include <cstdint>
#include <memory>

namespace wv {

const Asset* find_asset(std::string_view path) {
  if (path.empty() || path == "/") path = "/index.html";
  const Asset* index = nullptr;
  for (const Asset& asset : embedded_assets()) {
    if (asset.path == path) return &asset;
    // Remembered during the same pass, so an unknown path costs one scan; the result is nullptr
    // when the table holds no index.html.
    if (asset.path == "/index.html") index = &asset;
  }
  return index;
}

std::optional<std::string> decompress(const Asset& asset) {
  std::unique_ptr<BrotliDecoderState, void (*)(BrotliDecoderState*)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  std::string out;
  std::size_t available_in = asset.brotli.size();
  const std::uint8_t* next_in = asset.brotli.data();
  char buffer[65536];
  for (;;) {
    std::size_t available_out = sizeof buffer;
    auto* next_out = reinterpret_cast<std::uint8_t*>(buffer);
    const auto result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in,
                                                      &available_out, &next_out, nullptr);
    out.append(buffer, sizeof buffer - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
    // Needing more input with none left means the data was cut short; needing more output just
    // loops to drain into the buffer again.
    if (result == BROTLI_DECODER_RESULT_ERROR ||
        (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && available_in == 0)) {
      return std::nullopt;
    }
  }
}

}  // namespace wv
