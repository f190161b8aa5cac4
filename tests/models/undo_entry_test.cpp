/*
 * Checks the JSON form of an undo entry from both sides: writing fixes the key order, the marker
 * number and the Base64 text, and reading either repairs a value or refuses the whole entry. The
 * reading tests start from one valid object, patched per case by entryJson, so a failure points at
 * the patched field. A last test takes the auto answer modes to their names and back.
 */
#include "models/undo_entry.h"

#include <gtest/gtest.h>

#include "models/auto_answer_mode.h"

using namespace puzzle;
using namespace models;

using nlohmann::ordered_json;

namespace {

// A value of "<drop>" removes its key, while nullptr stays in the object as a JSON null, so absent
// and null fields are tested apart. Unpatched, the object is valid, and its "AAEC" decodes to the
// bytes 0, 1, 2.
ordered_json entryJson(ordered_json changes) {
  ordered_json json = {{"b", "AAEC"}, {"s", 10}, {"m", 0}, {"d", true}, {"c", true}};
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    if (it.value() == "<drop>") {
      json.erase(it.key());
    } else {
      json[it.key()] = it.value();
    }
  }
  return json;
}

}  // namespace

TEST(UndoEntry, JsonKeysInOrderAndByteExactRoundTrip) {
  UndoEntry entry;
  // As 37 is odd, the low byte runs through all 256 values before it repeats, so each one passes
  // through Base64.
  for (int i = 0; i < 5184; ++i) entry.bytes.push_back(static_cast<uint8_t>((i * 37 + 11) & 0xFF));
  entry.selectedCell = 80;
  entry.marker = SudokuMarker::pencil;
  entry.digitAssistant = true;
  entry.checkAnswer = false;

  const ordered_json json = entry.toJson();
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "s", "m", "d", "c"}));
  EXPECT_EQ(json["m"], 3);
  EXPECT_EQ(json["b"].get<std::string>().size() % 4, 0u);

  // Through text, as a game file carries it.
  const auto back = UndoEntry::fromJson(ordered_json::parse(json.dump()));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, entry);

  UndoEntry small;
  // Two bytes are one short of a Base64 group of three, hence the "=", and 0xFF starts with "/",
  // where the URL-safe alphabet has "_".
  small.bytes = {0xFF, 0x00};
  EXPECT_EQ(small.toJson()["b"], "/wA=");
}

TEST(UndoEntry, ReadsAndClampsFields) {
  struct Case {
    const char *name;
    ordered_json changes;
    int selected;
    SudokuMarker marker;
    bool check;
  };
  // The huge cell is 2^32: cut to 32 bits it would become 0, a valid cell, so the range has to be
  // checked before narrowing.
  const Case cases[] = {
      {"plain", ordered_json::object(), 10, SudokuMarker::pen, true},
      {"marker 7 clamps to pencil", {{"m", 7}}, 10, SudokuMarker::pencil, true},
      {"marker -2 clamps to pen", {{"m", -2}}, 10, SudokuMarker::pen, true},
      {"marker 2", {{"m", 2}}, 10, SudokuMarker::marker2, true},
      {"no check flag", {{"c", "<drop>"}}, 10, SudokuMarker::pen, false},
      {"null check flag", {{"c", nullptr}}, 10, SudokuMarker::pen, false},
      {"no selection", {{"s", -1}}, -1, SudokuMarker::pen, true},
      {"last cell", {{"s", 80}}, 80, SudokuMarker::pen, true},
      {"cell 81 is none", {{"s", 81}}, -1, SudokuMarker::pen, true},
      {"cell -5 is none", {{"s", -5}}, -1, SudokuMarker::pen, true},
      {"huge cell is none", {{"s", 4294967296LL}}, -1, SudokuMarker::pen, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto entry = UndoEntry::fromJson(entryJson(c.changes));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->bytes, (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(entry->selectedCell, c.selected);
    EXPECT_EQ(entry->marker, c.marker);
    EXPECT_TRUE(entry->digitAssistant);
    EXPECT_EQ(entry->checkAnswer, c.check);
  }
}

TEST(UndoEntry, RefusesMissingMistypedAndMalformed) {
  struct Case {
    const char *name;
    ordered_json changes;
  };
  // The JSON library would turn 3.5 or true into an int without complaint, so the type itself must
  // be checked. The check flag may be absent or null, but not mistyped.
  const Case cases[] = {
      {"no bytes", {{"b", "<drop>"}}},           {"bytes as number", {{"b", 12}}},
      {"no selection", {{"s", "<drop>"}}},       {"selection as text", {{"s", "3"}}},
      {"selection as fraction", {{"s", 3.5}}},   {"no marker", {{"m", "<drop>"}}},
      {"marker as bool", {{"m", true}}},         {"no assistant flag", {{"d", "<drop>"}}},
      {"assistant flag as number", {{"d", 1}}},  {"check flag as text", {{"c", "yes"}}},
      {"bad Base64 character", {{"b", "AA*C"}}}, {"URL-safe alphabet", {{"b", "-_-_"}}},
      {"Base64 cut short", {{"b", "AAE"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(UndoEntry::fromJson(entryJson(c.changes)).has_value());
  }
  EXPECT_FALSE(UndoEntry::fromJson(ordered_json::array({1, 2})).has_value());
}

TEST(AutoAnswerMode, NamesRoundTrip) {
  for (AutoAnswerMode mode : {AutoAnswerMode::none, AutoAnswerMode::touch, AutoAnswerMode::auto_}) {
    EXPECT_EQ(autoAnswerModeFromName(name(mode)), mode);
  }
  EXPECT_EQ(name(AutoAnswerMode::auto_), "auto_");
  EXPECT_FALSE(autoAnswerModeFromName("auto").has_value());
}
