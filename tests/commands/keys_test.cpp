#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "lib/files.h"
#include "support/fixture.h"
#include "support/scoped_env.h"

namespace wv::test {
namespace {

class KeysTest : public ::testing::Test {
 protected:
  KeysTest()
      : data_env_("XDG_DATA_HOME", (home_.path() / "data").string()),
        config_env_("XDG_CONFIG_HOME", (home_.path() / "config").string()) {
    std::filesystem::create_directories(data_dir());
  }

  std::filesystem::path data_dir() const { return home_.path() / "data" / "com.wirevane.app"; }
  std::filesystem::path store() const { return data_dir() / "api_keys.json"; }
  std::filesystem::path key_file() const {
    return home_.path() / "config" / "com.wirevane.app" / "protect.key";
  }

  void save(const std::string& provider, const std::string& key) {
    EXPECT_TRUE(
        fx_.ok("save_api_key", json{{"provider", provider}, {"key", key}}.dump()).is_null());
  }
  json load(const std::string& provider) {
    return fx_.ok("load_api_key", json{{"provider", provider}}.dump());
  }
  std::string load_error(const std::string& provider) {
    return fx_.error("load_api_key", json{{"provider", provider}}.dump());
  }
  void write_store(const std::string& text) { std::ofstream(store(), std::ios::trunc) << text; }
  std::string store_text() { return read_file(store()).value_or("<absent>"); }

  TempDir home_;
  ScopedEnv data_env_;
  ScopedEnv config_env_;
  CommandFixture fx_;
};

TEST_F(KeysTest, KeysComeBackForTheirProviderOnly) {
  save("Claude", "sk-ant-123");
  save("OpenAI", "ключ 🔑 ü");
  EXPECT_EQ(load("Claude"), "sk-ant-123");
  EXPECT_EQ(load("OpenAI"), "ключ 🔑 ü");
  EXPECT_TRUE(load("claude").is_null());
  EXPECT_TRUE(load("Ollama").is_null());

  save("Claude", "sk-ant-456");
  EXPECT_EQ(load("Claude"), "sk-ant-456");

  const json file = parse_json(store_text());
  const std::string hex = file["keys"]["Claude"];
  EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(store_text().find("sk-ant"), std::string::npos);

  struct stat info {};
  ASSERT_EQ(stat(key_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(KeysTest, EmptyKeyRemovesTheEntryAndStillWrites) {
  save("Claude", "");
  EXPECT_EQ(store_text(), R"({"keys":{}})");

  save("Claude", "sk-1");
  save("OpenAI", "sk-2");
  save("Claude", "");
  EXPECT_TRUE(load("Claude").is_null());
  EXPECT_EQ(load("OpenAI"), "sk-2");
}

TEST_F(KeysTest, StoredTextThatIsNotHex) {
  struct Case {
    const char* stored;
    const char* error;
  };
  const Case cases[] = {
      {"abc", "Odd number of digits"},
      {"abcdgf", "Invalid character 'g' at position 4"},
      {"Zz", "Invalid character 'Z' at position 0"},
      {"a\tbc", "Invalid character '\\t' at position 1"},
      {"\u00e9\u00e9", "Invalid character '\u00c3' at position 0"},
      {"abcd", "CryptUnprotectData failed"},
  };
  save("Claude", "sk-1");  // makes this user's key
  for (const auto& c : cases) {
    write_store(json{{"keys", {{"Claude", c.stored}}}}.dump());
    EXPECT_EQ(load_error("Claude"), c.error) << c.stored;
  }
}

TEST_F(KeysTest, AnotherUsersKeyOpensNothing) {
  save("Claude", "sk-1");
  std::ofstream(key_file(), std::ios::trunc | std::ios::binary) << std::string(32, 'x');
  EXPECT_EQ(load_error("Claude"), "CryptUnprotectData failed");

  std::filesystem::remove(key_file());
  EXPECT_EQ(load_error("Claude"), "CryptUnprotectData failed");
}

TEST_F(KeysTest, DamagedStoreReadsEmptyAndIsSetAsideOnSave) {
  const char* damaged[] = {
      "not json",
      R"({"other": {}})",
      R"({"keys": {"Claude": "ab"}, "keys": {}})",
      R"({"keys": {"Claude": 5}})",
      R"({"keys": []})",
      R"({"keys": {}} trailing)",
      "\xEF\xBB\xBF{\"keys\": {}}",
      "{\"keys\": {\"Claude\": \"\xFF\"}}",
  };
  for (const char* text : damaged) {
    write_store(text);
    EXPECT_TRUE(load("Claude").is_null()) << text;
    save("OpenAI", "sk-2");
    EXPECT_EQ(read_file(data_dir() / "api_keys.json.bad"), text);
    EXPECT_EQ(parse_json(store_text())["keys"].size(), 1u) << text;
    EXPECT_EQ(load("OpenAI"), "sk-2");
    std::filesystem::remove(data_dir() / "api_keys.json.bad");
  }
}

TEST_F(KeysTest, ReadableStoresKeepTheirOtherMembersOut) {
  write_store(R"( {"version": 2, "keys": {}} )");
  save("Claude", "sk-1");
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "api_keys.json.bad"));
  EXPECT_EQ(parse_json(store_text()).size(), 1u);
  EXPECT_EQ(load("Claude"), "sk-1");
}

TEST_F(KeysTest, TheStoreIsReadableByTheUserAloneAfterASave) {
  for (const char* key : {"sk-1", ""}) {
    write_store(R"({"keys":{}})");
    std::filesystem::permissions(store(), std::filesystem::perms(0644));
    save("Claude", key);
    struct stat info {};
    ASSERT_EQ(stat(store().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600) << key;
  }
}

TEST_F(KeysTest, FailuresToWriteAreAnswered) {
  // Without a place for this user's key nothing can be protected, and nothing is written.
  std::ofstream(home_.path() / "config") << "a file, not a folder";
  EXPECT_EQ(fx_.error("save_api_key", R"({"provider": "Claude", "key": "sk-1"})"),
            "CryptProtectData failed");
  EXPECT_FALSE(std::filesystem::exists(store()));

  std::filesystem::remove(home_.path() / "config");
  std::filesystem::remove_all(data_dir());
  EXPECT_EQ(fx_.error("save_api_key", R"({"provider": "Claude", "key": "sk-1"})"),
            "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace wv::test
