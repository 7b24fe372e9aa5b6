#include "lib/ids.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace wv {
namespace {

// Ids come from a pool of random bytes drawn ahead; many ids, across refills and threads, must
// stay well-formed version-4 ids and never repeat.
TEST(Ids, RandomVersionFourIdsNeverRepeat) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::vector<std::vector<std::string>> made(4);
  std::vector<std::thread> threads;
  for (auto& ids : made) {
    threads.emplace_back([&ids] {
      for (int i = 0; i < 2000; ++i) ids.push_back(new_uuid());
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::string> seen;
  for (const auto& ids : made) {
    for (const std::string& id : ids) {
      EXPECT_TRUE(std::regex_match(id, form)) << id;
      EXPECT_TRUE(seen.insert(id).second) << id;
    }
  }
}

// Row ids for sent ids: the same scope and sent id give the same id from any ScopedIds, and no
// two different pairs meet, near-equal texts and empty ones included.
TEST(Ids, ScopedIdsAreStableAndNeverMeet) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::vector<std::string> scopes = {"f1", "f2", "f1x", ""};
  const std::vector<std::string> sents = {"n1", "N1", "n1 ", "n", "", "f1"};
  std::set<std::string> seen;
  for (const std::string& scope : scopes) {
    const ScopedIds ids(scope);
    for (const std::string& sent : sents) {
      const std::string id = ids.of(sent);
      EXPECT_TRUE(std::regex_match(id, form)) << id;
      EXPECT_EQ(ScopedIds(scope).of(sent), id) << scope << ' ' << sent;
      EXPECT_TRUE(seen.insert(id).second) << scope << ' ' << sent;
    }
  }
}

}  // namespace
}  // namespace wv
