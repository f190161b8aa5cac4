/*
 * Checks how a saved game is turned into JSON text and back, and which input is refused. Most
 * tests build a JSON object from a valid base, change a few keys, pass it through the parser and
 * look at both the parsed record and what it writes again. Reading is lenient about numbers out of
 * range, unknown codes and a bad origin, but strict about types, dates and Base64. The round trip
 * matters as much as the reading: what is written must read back to the same text, in a fixed key
 * order and under the current schema number.
 */
#include "models/saved_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage_fixture.h"

using namespace puzzle;
using namespace models;

using models::Json;
using models::PuzzleOrigin;
using models::PuzzleOriginInfo;
using models::SavedGamePtr;
using storage_fixture::sampleState;

namespace {

// 30 clues and 5 player digits leave 81 - 30 - 5 = 46 open cells, which is the "distance" that
// gameFile() states. Changing the counts here changes the distance the tests expect.
const std::string kBytes = models::encodeBase64(sampleState(30, 5));

// A game file with only the nine required keys, then the changes: a value of "<drop>"
// removes the key.
Json gameFile(const Json &changes = Json::object()) {
  // There is no "schemaVersion" here, so a file without changes is read with the schema 1
  // difficulty codes, where 7 is unknown. Tests that want the current codes must add the version
  // themselves.
  Json json = {{"uuid", "3f2b8c1e-5a4d-4e6f-9b7a-0c1d2e3f4a5b"},
               {"created", "2024-03-05T10:20:30.123"},
               {"difficulty", 7},
               {"mapType", 1},
               {"adjType", 0},
               {"userHasWon", false},
               {"distance", 46},
               {"colorMap", {0, 1, 2, 3, 0, 1, 2, 3, 0}},
               {"puzzleBytes", kBytes}};
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    // Only the marker text removes a key. A null in the changes is stored as null, so a test can
    // tell a missing key from a null one.
    if (it.value() == "<drop>") {
      json.erase(it.key());
    } else {
      json[it.key()] = it.value();
    }
  }
  return json;
}

// Reports a refused file with the parser's own error text, then returns null so that the caller
// can stop with ASSERT_TRUE. ASSERT macros can't be used in here, because they need a function
// that returns void.
SavedGamePtr read(const Json &json) {
  auto result = models::SavedGame::fromJson(json);
  EXPECT_TRUE(result.ok()) << result.error.text().toStdString();
  return result.ok() ? *result.value : nullptr;
}

// Keeps the order in which the object iterates, so comparing the result checks the order of the
// keys as well as their presence.
std::vector<std::string> keys(const Json &json) {
  std::vector<std::string> out;
  for (auto it = json.begin(); it != json.end(); ++it) out.push_back(it.key());
  return out;
}

}  // namespace

// Separates the kind a code is read as from the number that is written back. Difficulty is written
// as the code of the kind it was read as, while an odd map code keeps its own number, clamped to
// 32 bits.
TEST(SavedGame, KindsCodesAndClamping) {
  struct Case {
    const char *name;
    Json changes;
    SudokuDifficulty difficulty;
    SudokuMapType map;
    SudokuAdjType adj;
    // The numbers expected in the written file. They can't be derived from the enums: map codes 1
    // and 7 both read as irregular, yet each is written as it came.
    int writtenDifficulty, writtenMap, writtenAdj;
  };
  using D = SudokuDifficulty;
  using M = SudokuMapType;
  using A = SudokuAdjType;
  // The same difficulty number means different things by schema: 4 without a version is fiendish
  // and is written as 7, the schema 2 code for it. A null version counts as a missing one, and
  // version 0 uses the old codes too.
  const Case cases[] = {
      {"schema 2", Json::object(), D::fiendish, M::irregular, A::normal, 7, 1, 0},
      {"schema 1 code 4 is fiendish",
       {{"difficulty", 4}, {"schemaVersion", "<drop>"}},
       D::fiendish,
       M::irregular,
       A::normal,
       7,
       1,
       0},
      {"schema 1 code 3 is hard",
       {{"difficulty", 3}, {"schemaVersion", nullptr}},
       D::hard,
       M::irregular,
       A::normal,
       5,
       1,
       0},
      {"schema 1 unknown code is moderate",
       {{"difficulty", 6}, {"schemaVersion", 1}},
       D::moderate,
       M::irregular,
       A::normal,
       3,
       1,
       0},
      {"schema 0 reads the old codes",
       {{"difficulty", 5}, {"schemaVersion", 0}},
       D::hell,
       M::irregular,
       A::normal,
       8,
       1,
       0},
      {"difficulty 12 clamps",
       {{"difficulty", 12}, {"schemaVersion", 2}},
       D::beyondHell,
       M::irregular,
       A::normal,
       9,
       1,
       0},
      {"difficulty -3 clamps",
       {{"difficulty", -3}, {"schemaVersion", 2}},
       D::quickie,
       M::irregular,
       A::normal,
       0,
       1,
       0},
      {"map -1 is square, kept",
       {{"mapType", -1}, {"schemaVersion", 2}},
       D::fiendish,
       M::square,
       A::normal,
       7,
       -1,
       0},
      {"map 7 is irregular, kept",
       {{"mapType", 7}, {"schemaVersion", 2}},
       D::fiendish,
       M::irregular,
       A::normal,
       7,
       7,
       0},
      {"adjacency 2 is X, kept",
       {{"adjType", 2}, {"schemaVersion", 2}},
       D::fiendish,
       M::irregular,
       A::xSudoku,
       7,
       1,
       2},
      {"beyond 32 bits clamps",
       {{"mapType", 99999999999LL}, {"adjType", -99999999999LL}, {"schemaVersion", 2}},
       D::fiendish,
       M::irregular,
       A::normal,
       7,
       INT32_MAX,
       INT32_MIN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Json changes = c.changes;
    // Cases silent about the version are meant for schema 2, so it is filled in. Without this,
    // gameFile() would produce a schema 1 file and code 7 would read as moderate.
    if (!changes.contains("schemaVersion")) changes["schemaVersion"] = 2;
    // The marker is resolved here already, and since the base file has no version of its own, the
    // key stays absent.
    if (changes["schemaVersion"] == "<drop>") changes.erase("schemaVersion");
    SavedGamePtr game = read(gameFile(changes));
    ASSERT_TRUE(game);
    EXPECT_EQ(game->difficulty, c.difficulty);
    EXPECT_EQ(game->mapType, c.map);
    EXPECT_EQ(game->adjType, c.adj);
    const Json written = game->toJson();
    EXPECT_EQ(written["difficulty"], c.writtenDifficulty);
    EXPECT_EQ(written["mapType"], c.writtenMap);
    EXPECT_EQ(written["adjType"], c.writtenAdj);
    // Whatever version was read, the record is written as schema 2. The difficulty code must be
    // converted along with it, or old code 4 would change its meaning on the next read.
    EXPECT_EQ(written["schemaVersion"], 2);
  }
  // An integer token too long for 64 bits is still an integer, clamped.
  std::string text = gameFile().dump();
  // The number is put in as text because no C++ integer type used here could hold it. The replaced
  // piece, quotes and colon included, is 11 characters long, and dump() puts no space after the
  // colon.
  text.replace(text.find("\"mapType\":1"), 11, "\"mapType\":-99999999999999999999999");
  auto huge = models::SavedGame::fromFileText(text);
  ASSERT_TRUE(huge.ok()) << huge.error.text().toStdString();
  EXPECT_EQ((*huge.value)->mapType, SudokuMapType::square);
  // Clamping ends at the lowest 32-bit number, and as with -1 in the table above, a negative map
  // code reads as square.
  EXPECT_EQ((*huge.value)->toJson()["mapType"], INT32_MIN);
  // Play time beyond 32 bits clamps too.
  EXPECT_EQ(read(gameFile({{"elapsedSeconds", 5000000000LL}}))->elapsedSeconds, INT32_MAX);
}

// Pins the defaults of all optional keys, and that writing such a game fills them in, so a minimal
// old file grows to the full set of keys.
TEST(SavedGame, OnlyTheNineRequiredKeys) {
  SavedGamePtr game = read(gameFile());
  ASSERT_TRUE(game);
  EXPECT_EQ(game->uuid, "3f2b8c1e-5a4d-4e6f-9b7a-0c1d2e3f4a5b");
  EXPECT_EQ(game->difficulty, SudokuDifficulty::moderate);  // schema 1 has no code 7
  EXPECT_EQ(game->elapsedSeconds, 0);
  EXPECT_FALSE(game->digitAssistant || game->checkAnswer || game->hintsUsed ||
               game->hadCheckError || game->receivedProgress);
  EXPECT_TRUE(game->undoStack().empty());
  EXPECT_TRUE(game->redoStack().empty());
  EXPECT_FALSE(game->origin.has_value());

  const Json written = game->toJson();
  // The expected list is in writing order, with the version last. "origin" is missing from it
  // because a game without one doesn't write the key.
  EXPECT_EQ(keys(written), (std::vector<std::string>{
                               "uuid", "created", "difficulty", "mapType", "adjType", "userHasWon",
                               "distance", "colorMap", "puzzleBytes", "elapsedSeconds",
                               "digitAssistant", "checkAnswer", "hintsUsed", "hadCheckError",
                               "receivedProgress", "undoStack", "redoStack", "schemaVersion"}));
  EXPECT_EQ(written["schemaVersion"], 2);
  // An empty stack is written as an empty list and not left out.
  EXPECT_EQ(written["undoStack"], Json::array());
}

// Each bad file must fail with the name of the top-level key at fault, since that name is what the
// error text starts with.
TEST(SavedGame, RefusesAndNamesTheKey) {
  struct Case {
    Json changes;
    const char *key;
  };
  std::vector<Case> cases;
  const char *required[] = {"uuid",       "created",  "difficulty", "mapType",    "adjType",
                            "userHasWon", "distance", "colorMap",   "puzzleBytes"};
  // Three cases for each required key: missing, null and of the wrong type, which makes 27 before
  // the special ones below.
  for (const char *key : required) {
    cases.push_back({{{key, "<drop>"}}, key});
    cases.push_back({{{key, nullptr}}, key});
    // Text where a number or a flag belongs, a number where text or a list belongs.
    const bool isText = std::string(key) == "uuid" || std::string(key) == "created" ||
                        std::string(key) == "puzzleBytes";
    // "colorMap" gets a number like the text keys do. The remaining keys expect a number or a flag
    // and get the text "3", which must not be converted.
    cases.push_back({{{key, isText || std::string(key) == "colorMap" ? Json(3) : Json("3")}}, key});
  }
  // A whole value isn't enough: 46.0 is a floating-point number in JSON and is refused where an
  // integer is required. Likewise 0 and 1 don't pass as flags in the cases below.
  cases.push_back({{{"distance", 46.0}}, "distance"});
  cases.push_back({{{"userHasWon", 0}}, "userHasWon"});
  cases.push_back({{{"elapsedSeconds", "12"}}, "elapsedSeconds"});
  cases.push_back({{{"schemaVersion", "2"}}, "schemaVersion"});
  cases.push_back({{{"hintsUsed", 1}}, "hintsUsed"});
  // One bad element refuses the whole list, and the error names the list rather than the element.
  cases.push_back({{{"colorMap", {0, 1.0, 2}}}, "colorMap"});
  cases.push_back({{{"colorMap", {0, "1"}}}, "colorMap"});
  // An asterisk isn't in the Base64 alphabet, and "AAE" below has three characters where Base64
  // with padding needs a multiple of four.
  cases.push_back({{{"puzzleBytes", "AA*C"}}, "puzzleBytes"});
  cases.push_back({{{"puzzleBytes", "AAE"}}, "puzzleBytes"});
  cases.push_back({{{"created", "05.03.2024 10:20"}}, "created"});
  // The text has the right shape but February has no 30th day. It must be refused, not rolled over
  // into March.
  cases.push_back({{{"created", "2024-02-30T10:20:30"}}, "created"});
  cases.push_back({{{"undoStack", {1}}}, "undoStack"});
  cases.push_back({{{"undoStack", Json::object()}}, "undoStack"});
  // A failure inside a stack entry is reported under the stack's own key, not under a key of the
  // entry.
  cases.push_back({{{"redoStack", {{{"b", "AAAA"}, {"s", 1}, {"m", 0}}}}}, "redoStack"});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.changes.dump());
    auto result = models::SavedGame::fromJson(gameFile(c.changes));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error.key, c.key);
    EXPECT_TRUE(
        result.error.text().startsWith(QStringLiteral("\"%1\": ").arg(QLatin1String(c.key))));
  }
  // Here the input isn't an object at all, or the JSON breaks off, so no particular key is
  // expected in the error.
  EXPECT_FALSE(models::SavedGame::fromJson(Json::array({1})).ok());
  EXPECT_FALSE(models::SavedGame::fromFileText("{\"uuid\":").ok());
  // A broken origin never fails the game.
  EXPECT_TRUE(models::SavedGame::fromJson(gameFile({{"origin", "camera"}})).ok());
}

// An origin is either dropped as a whole or repaired. A wrong type for the kind or the format
// drops it, while a kind out of range is clamped and an unreadable date becomes the local epoch.
TEST(SavedGame, OriginVariants) {
  struct Case {
    const char *name;
    Json origin;
    std::optional<PuzzleOriginInfo> expected;
  };
  // Local time, because the date texts in this test carry no zone and are read as local.
  const QDateTime march(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::LocalTime);
  const Case cases[] = {
      {"text", "paste", std::nullopt},
      {"kind as text", {{"kind", "1"}}, std::nullopt},
      {"format as number", {{"kind", 1}, {"format", 3}}, std::nullopt},
      {"empty object", Json::object(),
       PuzzleOriginInfo{PuzzleOrigin::generated, {}, {}, models::Timestamp::epochLocal(), {}}},
      {"kind 9 clamps",
       {{"kind", 9}},
       PuzzleOriginInfo{PuzzleOrigin::imported, {}, {}, models::Timestamp::epochLocal(), {}}},
      {"unreadable date",
       {{"kind", 2}, {"importedAt", "soon"}},
       PuzzleOriginInfo{PuzzleOrigin::qrCode, {}, {}, models::Timestamp::epochLocal(), {}}},
      {"full",
       {{"kind", 1},
        {"importedAt", "2024-03-05T10:20:30.000"},
        {"format", "grid9"},
        {"sourceUri", "https://x/p"},
        {"rawPayload", "1.3"}},
       PuzzleOriginInfo{PuzzleOrigin::paste,
                        QStringLiteral("grid9"),
                        QStringLiteral("https://x/p"),
                        {march, 0},
                        QStringLiteral("1.3")}},
      {"null keys are absent",
       {{"kind", nullptr}, {"format", nullptr}},
       PuzzleOriginInfo{PuzzleOrigin::generated, {}, {}, models::Timestamp::epochLocal(), {}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SavedGamePtr game = read(gameFile({{"origin", c.origin}}));
    ASSERT_TRUE(game);
    // The origin read as part of a game must equal the one parsed alone below, so both ways in
    // share the same rules.
    EXPECT_EQ(game->origin, c.expected);
    EXPECT_EQ(PuzzleOriginInfo::fromJson(c.origin), c.expected);
    if (c.expected) {
      // Repaired values must survive too: the epoch put in for a missing date is written as a real
      // date and reads back equal.
      EXPECT_EQ(PuzzleOriginInfo::fromJson(c.expected->toJson()), c.expected);
    }
  }
  // Only the keys that are set are written, after "kind" and "importedAt".
  PuzzleOriginInfo bare{PuzzleOrigin::camera, {}, {}, {march, 0}, {}};
  EXPECT_EQ(bare.toJson().dump(), R"({"kind":3,"importedAt":"2024-03-05T10:20:30.000"})");
  // Set in the opposite order to the one expected below, to show that the written order is fixed
  // and doesn't follow the assignments.
  bare.rawPayload = QStringLiteral("r");
  bare.format = QStringLiteral("f");
  EXPECT_EQ(keys(bare.toJson()),
            (std::vector<std::string>{"kind", "importedAt", "format", "rawPayload"}));
  EXPECT_EQ(models::toString(PuzzleOrigin::qrCode), "PuzzleOrigin.qrCode");
  // A game without origin has no "origin" key.
  EXPECT_FALSE(read(gameFile())->toJson().contains("origin"));
}

// Fills nearly every field with a value other than its default, so a field lost in writing or
// reading shows up as a difference in the text.
TEST(SavedGame, WrittenFileReadsBackToTheSameText) {
  models::SavedGameFields f = storage_fixture::sampleFields(7, 3);
  // 7 milliseconds and 450 microseconds together must be written as ".007450", which catches lost
  // leading zeros.
  f.created = {QDateTime(QDate(2025, 11, 2), QTime(23, 59, 58, 7), Qt::LocalTime), 450};
  f.mapType = SudokuMapType::irregular;
  f.adjType = SudokuAdjType::xSudoku;
  f.userHasWon = true;
  f.colorMap = {3, 2, 1, 0, 3, 2, 1, 0, 3};
  f.elapsedSeconds = 4711;
  f.checkAnswer = f.hintsUsed = true;
  f.redoStack = {UndoEntry{sampleState(30, 2), 4, SudokuMarker::pencil, true, true}};
  // The UTC date must get a "Z" when written, unlike the local created time. The payload holds a
  // non-ASCII letter, quotes and a line break, all of which must come through the JSON escaping
  // unharmed.
  f.origin = PuzzleOriginInfo{PuzzleOrigin::paste,
                              QStringLiteral("sdk"),
                              std::nullopt,
                              {QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC), 0},
                              QStringLiteral("zoë \"quoted\"\n")};
  const models::SavedGame game(f);
  const QByteArray text = game.toFileText();
  // The file text must match the plain dump of toJson() byte for byte, so a change to one of the
  // two has to be made in the other.
  EXPECT_EQ(text, models::compactJson(game.toJson()));
  EXPECT_TRUE(text.startsWith("{\"uuid\":\"00000000-0000-4000-8000-000000000007\",\"created\":"));
  // The file text is compact. The line break in the payload doesn't count, as it is escaped to a
  // backslash and an "n".
  EXPECT_FALSE(text.contains("\": ") || text.contains(", ") || text.contains('\n'));
  auto back = models::SavedGame::fromFileText(text.toStdString());
  ASSERT_TRUE(back.ok()) << back.error.text().toStdString();
  EXPECT_EQ((*back.value)->toFileText(), text);
  EXPECT_EQ((*back.value)->undoStack(), f.undoStack);
  EXPECT_EQ((*back.value)->origin, f.origin);
  EXPECT_TRUE(text.contains("\"created\":\"2025-11-02T23:59:58.007450\""));
  EXPECT_TRUE(text.contains("\"importedAt\":\"2025-01-02T03:04:05.000Z\""));
}

TEST(SavedGame, CreatedText) {
  struct Case {
    const char *read;
    const char *written;
  };
  // Text without a zone stays local and gets no suffix, while an offset is converted to UTC: 00:20
  // at -0130 is 01:50Z. Three decimals are written unless there are microseconds, then six. A
  // seventh digit is cut, not rounded, so .1234567 becomes .123456.
  const Case cases[] = {
      {"2024-03-05T10:20:30.123", "2024-03-05T10:20:30.123"},
      {"2024-03-05T10:20:30", "2024-03-05T10:20:30.000"},
      {"2024-03-05T10:20:30.123456", "2024-03-05T10:20:30.123456"},
      {"2024-03-05T10:20:30.123000", "2024-03-05T10:20:30.123"},
      {"2024-03-05T10:20:30.1234567", "2024-03-05T10:20:30.123456"},
      {"2024-03-05T10:20:30.5Z", "2024-03-05T10:20:30.500Z"},
      {"2024-03-05T10:20:30+02:00", "2024-03-05T08:20:30.000Z"},
      {"2024-03-05T00:20:30.000001-0130", "2024-03-05T01:50:30.000001Z"},
      {"2024-03-05 10:20", "2024-03-05T10:20:00.000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.read);
    SavedGamePtr game = read(gameFile({{"created", c.read}}));
    ASSERT_TRUE(game);
    EXPECT_EQ(game->toJson()["created"], c.written);
  }
  // Microseconds order records that share a millisecond.
  EXPECT_LT(*models::Timestamp::parse("2024-03-05T10:20:30.123001"),
            *models::Timestamp::parse("2024-03-05T10:20:30.123002"));
}

// The list is kept and written as it was read. Only groupColors() makes it nine long, filling with
// 0, cutting the excess and clamping each value to 0 through 3, as 5 becomes 3 and -1 becomes 0.
TEST(SavedGame, ColorMapIsReadAsNine) {
  struct Case {
    const char *name;
    Json colors;
    std::vector<int> nine;
  };
  const Case cases[] = {
      {"short", {1, 2}, {1, 2, 0, 0, 0, 0, 0, 0, 0}},
      {"empty", Json::array(), {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"long", {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"out of range", {5, -1, 3, 0, 0, 0, 0, 0, 4000000000LL}, {3, 0, 3, 0, 0, 0, 0, 0, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SavedGamePtr game = read(gameFile({{"colorMap", c.colors}}));
    ASSERT_TRUE(game);
    EXPECT_EQ(game->groupColors(), c.nine);
    EXPECT_EQ(game->colorMap.size(), c.colors.size());  // kept as read
  }
  // A short list isn't padded in the file, so reading and saving leaves it as it was.
  EXPECT_EQ(read(gameFile({{"colorMap", {1, 2}}}))->toJson()["colorMap"], Json({1, 2}));
}

TEST(SavedGame, DistanceComesFromTheBoard) {
  // 30 clues and 5 player digits leave 46 open cells, whatever the file says.
  EXPECT_EQ(read(gameFile({{"distance", 3}}))->distance, 46);
  // The corrected number is also the one written, so a wrong distance in a file is gone after the
  // next save.
  EXPECT_EQ(read(gameFile({{"distance", 3}}))->toJson()["distance"], 46);
}

// The signature must change with what affects the picture and with nothing else. The same fields
// are altered step by step, and a record is made at each stage.
TEST(SavedGame, ThumbSignature) {
  models::SavedGameFields f = storage_fixture::sampleFields(1);
  const models::SavedGame a(f);
  // Neither the identity nor the play time shows in the picture, so both may differ without a new
  // signature.
  f.uuid = storage_fixture::uuidFor(2);
  f.elapsedSeconds = 99;
  const models::SavedGame sameBoard(f);
  f.checkAnswer = true;
  const models::SavedGame checked(f);
  // Switched back, so that the next record differs from the one with the same board in a single
  // bit.
  f.checkAnswer = false;
  f.puzzleBytes[5183] ^= 1;
  const models::SavedGame otherByte(f);
  EXPECT_EQ(a.thumbSig, sameBoard.thumbSig);
  EXPECT_NE(a.thumbSig, checked.thumbSig);
  EXPECT_NE(a.thumbSig, otherByte.thumbSig);
  // A record read back keeps its signature.
  EXPECT_EQ((*models::SavedGame::fromFileText(a.toFileText().toStdString()).value)->thumbSig,
            a.thumbSig);
}

// Accepts hex digits of either case, with the dashes in their places and the exact length. Path
// characters such as dots and slashes can't get through, which matters where the id becomes a file
// name.
TEST(SavedGame, UuidsThatNameFiles) {
  struct Case {
    const char *uuid;
    bool ok;
  };
  const Case cases[] = {
      {"3f2b8c1e-5a4d-4e6f-9b7a-0c1d2e3f4a5b", true},
      {"3F2B8C1E-5A4D-4E6F-9B7A-0C1D2E3F4A5B", true},
      {"../x", false},
      {"", false},
      {"3f2b8c1e-5a4d-4e6f-9b7a-0c1d2e3f4a5", false},
      {"3f2b8c1e-5a4d-4e6f-9b7a-0c1d2e3f4a5bb", false},
      {"3f2b8c1e05a4d-4e6f-9b7a-0c1d2e3f4a5b", false},
      {"3f2b8c1e-5a4d-4e6f-9b7a-0c1d2e3f4a5g", false},
      {"../../../../../../../../../../tmp/xyz", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(models::isCanonicalUuid(QString::fromLatin1(c.uuid)), c.ok) << c.uuid;
}

// Alters the text of a written file in ways that JSON allows or forbids. Allowed changes must give
// the same game and so the same text when written again, and the rest must be refused.
TEST(SavedGame, LongBase64ValuesReadLikeAnyOtherText) {
  const models::SavedGame game(storage_fixture::sampleFields(3, 2));
  const std::string plain = game.toFileText().toStdString();
  const std::string bytes = models::encodeBase64(game.puzzleBytes);
  auto replaced = [&plain](const std::string &from, const std::string &to) {
    std::string text = plain;
    // The search goes on behind the inserted text. One replacement below contains the very text it
    // replaces, and searching from its start would never end.
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
    return text;
  };
  struct Case {
    const char *name;
    std::string text;
    const char *failedKey;  // none when the game reads as written
  };
  const Case cases[] = {
      {"as written", plain, nullptr},
      {"spaced out", replaced("\":", "\" : "), nullptr},
      {"an escape in the value",
       replaced("\"puzzleBytes\":\"" + bytes.substr(0, 1),
                "\"puzzleBytes\":\"\\u00" + QByteArray(1, bytes[0]).toHex().toStdString()),
       nullptr},
      {"a stand-in look-alike elsewhere", replaced("\"uuid\":\"", "\"x\":\"\\u0000\",\"uuid\":\""),
       nullptr},
      {"a foreign character", replaced(bytes.substr(0, 8), bytes.substr(0, 7) + "*"),
       "puzzleBytes"},
      {"a line break", replaced(bytes.substr(0, 8), bytes.substr(0, 7) + "\n"), "puzzleBytes"},
      {"padding inside", replaced(bytes.substr(0, 8), bytes.substr(0, 4) + "AA=A"), "puzzleBytes"},
      {"a broken undo step",
       replaced("{\"b\":\"" + bytes.substr(0, 4), "{\"b\":\"" + bytes.substr(0, 3) + "!"),
       "undoStack"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto read = models::SavedGame::fromFileText(c.text);
    if (c.failedKey) {
      ASSERT_FALSE(read.ok());
      // The text may fail as JSON or as Base64, never be taken.
      if (!read.error.key.empty()) {
        EXPECT_EQ(read.error.key, c.failedKey);
      }
    } else {
      ASSERT_TRUE(read.ok()) << read.error.text().toStdString();
      // Spacing, escapes and unknown keys leave no trace in the record, so the output is the
      // original text again.
      EXPECT_EQ((*read.value)->toFileText().toStdString(), plain);
    }
  }
}
