#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lib/format.h"
#include "support/fixture.h"

namespace wv::test {

// One update of a stored record: its input, the fields it changes, and whether it sets
// updated_at anew.
struct StampedUpdate {
  const char* input;
  json expected;
  bool stamps;
};

// Sends the update of `before`, stored with updated_at at 0, and checks that the answer is that
// record with the update's changes, stamped anew exactly when the update says so.
inline void expect_stamped_update(CommandFixture& f, std::string_view name, const json& before,
                                  const StampedUpdate& update) {
  const std::string id = before["id"];
  const json answer = f.ok(name, wv::format(R"({{"id": "{}", "input": {}}})", id, update.input));
  json expected = before;
  expected.update(update.expected);
  if (update.stamps) {
    EXPECT_GT(answer["updated_at"], 0) << update.input;
    expected["updated_at"] = answer["updated_at"];
  }
  EXPECT_EQ(answer, expected) << update.input;
}

}  // namespace wv::test
