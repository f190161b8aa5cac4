/*
 * Checks the value semantics of the hint types: packed hash codes, equality, set membership and
 * the merging of house lists. Houses and candidates act as keys in unordered sets, so equal values
 * must collapse and swapped fields must stay apart. The last test covers HintExplanation, whose
 * shared empty instance and step count decide whether there is anything to show.
 */
#include "puzzle/core/hint_model.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace puzzle;

TEST(HintModel, HouseAndCandidateHashes) {
  using T = HintHouseType;
  struct Case {
    HintHouse house;
    int hash;
  };
  // The code is type * 16 + index, with row, col, box and diagonal as 0 to 3: box 3 gives 2 * 16 +
  // 3 = 35.
  const Case houses[] = {
      {{T::row, 3}, 3}, {{T::col, 3}, 19}, {{T::box, 3}, 35}, {{T::diagonal, 1}, 49}};
  for (const Case &c : houses) EXPECT_EQ(c.house.hashCode(), c.hash);
  // Candidates pack as cell * 16 + digit, here 80 * 16 + 7 = 1287, which lets candidateOfCode
  // recover both parts.
  EXPECT_EQ((HintCandidate{80, 7}).hashCode(), 1287);
  EXPECT_EQ((HintCandidate{0, 1}).hashCode(), 1);
  for (const HintCandidate c : {HintCandidate{80, 9}, HintCandidate{0, 1}, HintCandidate{37, 5}}) {
    EXPECT_EQ(candidateCode(c.cell, c.digit), c.hashCode());
    EXPECT_EQ(candidateOfCode(c.hashCode()), c);
  }

  EXPECT_EQ((HintHouse{T::box, 4}), (HintHouse{T::box, 4}));
  EXPECT_NE((HintHouse{T::box, 4}), (HintHouse{T::row, 4}));
  EXPECT_NE((HintCandidate{3, 4}), (HintCandidate{4, 3}));

  std::unordered_set<HintHouse> set = {{T::box, 4}, {T::box, 4}, {T::col, 4}};
  EXPECT_EQ(set.size(), 2u);
  std::unordered_set<HintCandidate> cands = {{10, 2}, {10, 2}, {2, 10}};
  EXPECT_EQ(cands.size(), 2u);
}

TEST(HintModel, AllHousesKeepsFirstOccurrence) {
  using T = HintHouseType;
  HintTechnique t;
  t.baseHouses = {{T::row, 2}, {T::box, 0}};
  t.coverHouses = {{T::box, 0}, {T::col, 5}};
  // Base houses come first and cover houses follow; box 0 occurs in both and keeps its base
  // position.
  EXPECT_EQ(t.allHouses(), (std::vector<HintHouse>{{T::row, 2}, {T::box, 0}, {T::col, 5}}));
  HintTechnique empty;
  EXPECT_TRUE(empty.allHouses().empty());
}

TEST(HintModel, HintHoldsExactlyOneKind) {
  Hint mistake = Hint::ofMistake({40, 0});
  ASSERT_TRUE(mistake.mistake.has_value());
  // An erased digit of 0 still makes a mistake hint: the optional tells the kinds apart, not the
  // digit.
  EXPECT_EQ(mistake.mistake->erasedDigit, 0);
  EXPECT_EQ(mistake.technique, nullptr);

  auto technique = std::make_shared<const HintTechnique>(HintTechnique{.atom = 3});
  Hint step = Hint::ofTechnique(technique);
  EXPECT_FALSE(step.mistake.has_value());
  EXPECT_EQ(step.technique.get(), technique.get());
  // Equality compares what the pointers refer to, since this technique is a separate allocation
  // with the same contents.
  EXPECT_EQ(step,
            Hint::ofTechnique(std::make_shared<const HintTechnique>(HintTechnique{.atom = 3})));
  EXPECT_NE(step, mistake);
}

#include "puzzle/hints/hint_explanation.h"

TEST(HintModel, EmptyExplanationIsShared) {
  // Comparing addresses shows that both calls return one shared object rather than equal copies.
  EXPECT_EQ(&HintExplanation::empty(), &HintExplanation::empty());
  EXPECT_TRUE(HintExplanation::empty().summary.isEmpty());
  EXPECT_FALSE(HintExplanation::empty().needsShowMe());
  HintExplanation two{QStringLiteral("s"), {ExplanationStep{}, ExplanationStep{}}};
  EXPECT_TRUE(two.needsShowMe());
}
