// The intern table behind port names and remarks: the remembered lookups
// must always agree with the table itself, also after eviction and Clear.
#include "core/store/store_intern.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace tamrix {
namespace {

TEST(InternTable, LookupsAgreeWithTheTableWhateverWasFoundLately) {
  InternTable table;
  std::map<std::string, std::uint32_t> ids;
  std::mt19937 random(31);
  // More short texts than are remembered, and long ones, in random order.
  std::vector<std::string> texts;
  for (int i = 0; i < 24; ++i) texts.push_back(std::string(1 + i % 7, static_cast<char>('A' + i)));
  for (int i = 0; i < 6; ++i) texts.push_back("REMARK NUMBER " + std::to_string(i));
  texts.push_back("");
  texts.push_back(std::string(1, '\x18'));
  for (int n = 0; n < 20000; ++n) {
    const std::string& text = texts[random() % texts.size()];
    if (random() % 2 == 0) {
      const std::uint32_t id = table.Intern(text);
      const auto known = ids.emplace(text, id);
      ASSERT_EQ(known.first->second, id) << text;
    } else {
      const auto known = ids.find(text);
      ASSERT_EQ(table.IdOf(text), known == ids.end() ? InternTable::NoId : known->second) << text;
    }
    ASSERT_EQ(table.Count(), ids.size());
  }
  for (const auto& [text, id] : ids) EXPECT_EQ(table.Text(id), text);
}

TEST(InternTable, NothingIsFoundAfterClear) {
  InternTable table;
  table.Intern("01");
  table.Intern("A LONG REMARK");
  table.Clear();
  EXPECT_EQ(table.IdOf("01"), InternTable::NoId);
  EXPECT_EQ(table.IdOf("A LONG REMARK"), InternTable::NoId);
  // The ids begin anew and name the new texts.
  EXPECT_EQ(table.Intern("02"), 0u);
  EXPECT_EQ(table.IdOf("01"), InternTable::NoId);
  EXPECT_EQ(table.Text(table.Intern("A LONG REMARK")), "A LONG REMARK");
}

TEST(InternTable, TextsAreCutTo16) {
  InternTable table;
  const std::uint32_t id = table.Intern("ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(table.Text(id), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(table.Intern("ABCDEFGHIJKLMNOP"), id);
  EXPECT_EQ(table.IdOf("ABCDEFGHIJKLMNOPQ"), InternTable::NoId);  // a lookup does not cut
}

}  // namespace
}  // namespace tamrix
