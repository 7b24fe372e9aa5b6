/*
 * Upper- and lower-cases UTF-8 text through an ICU case map opened for each call. Both entry
 * points share one helper. It first assumes the output is as long as the input; when ICU reports
 * overflow, it resizes to the length ICU asked for and maps again. ICU failures surface as Error
 * carrying the ICU error name.
 */
#include "lib/text_case.h"

#include <unicode/ucasemap.h>

#include <memory>

#include "lib/error.h"

namespace wv {
namespace {

void check(UErrorCode status) {
  if (U_FAILURE(status)) throw Error(u_errorName(status));
}

using CaseMapping = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

std::string map_case(std::string_view text, CaseMapping mapping) {
  UErrorCode status = U_ZERO_ERROR;
  // The root locale: no Turkish or Lithuanian special cases.
  const std::unique_ptr<UCaseMap, void (*)(UCaseMap*)> map(
      ucasemap_open("", U_FOLD_CASE_DEFAULT, &status), ucasemap_close);
  check(status);
  const auto length = static_cast<int32_t>(text.size());
  std::string out(text.size(), '\0');
  // The first pass may report a needed length larger than the buffer; the retry then writes into
  // exactly that many bytes.
  int32_t needed = mapping(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                           length, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.resize(static_cast<std::size_t>(needed));
    needed = mapping(map.get(), out.data(), needed, text.data(), length, &status);
  }
  check(status);
  // Trims to the length actually written, since a mapping can also come out shorter than its
  // input.
  out.resize(static_cast<std::size_t>(needed));
  return out;
}

}  // namespace

std::string upper_case(std::string_view text) { return map_case(text, ucasemap_utf8ToUpper); }

std::string lower_case(std::string_view text) { return map_case(text, ucasemap_utf8ToLower); }

}  // namespace wv
