#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace wv {

// Why a gzip body could not be taken: its inflated size is past the limit, or it is no gzip stream.
enum class InflateFailure { TooLarge, Corrupt };

// The text of a gzip stream, read no further than `limit` inflated bytes.
std::variant<std::string, InflateFailure> gunzip(std::string_view compressed, std::size_t limit);

// The text as a gzip stream, compressed for speed rather than size.
std::string gzip(std::string_view text);

}  // namespace wv
