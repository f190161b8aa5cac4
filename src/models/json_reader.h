#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reading and writing the app's own JSON files.

namespace models {

using Json = nlohmann::ordered_json;

// Why a record could not be read, naming the key where it broke.
struct ReadError {
  std::string key;
  std::string reason;

  // "\"key\": reason", or the reason alone when no key is named.
  QString text() const;
};

// A value read from JSON, or the reason it could not be.
template <typename T>
struct ReadResult {
  std::optional<T> value;
  ReadError error;

  ReadResult(T v) : value(std::move(v)) {}
  ReadResult(ReadError e) : error(std::move(e)) {}
  bool ok() const { return value.has_value(); }
};

// The deepest nesting of arrays and objects a reader takes; deeper text is refused while
// it is read, before anything recurses into it.
inline constexpr int kMaxJsonDepth = 64;

// Decodes JSON text. An integer token too large for 64 bits stays an integer (clamped to
// the 64-bit range) instead of turning into a floating-point value; 1.0 stays a float.
// The values of base64Keys are read faster, and text under them that is not Base64 is
// only caught when it is decoded.
ReadResult<Json> parseJsonText(std::string_view text,
                               std::span<const std::string_view> base64Keys = {});

// Reads and decodes one of our files of at most limit bytes; a failure names the file.
ReadResult<Json> readJsonFile(const QString &path, qint64 limit,
                              std::span<const std::string_view> base64Keys = {});

// Compact UTF-8 text, as every file of the app is written.
QByteArray compactJson(const Json &json);

// Standard Base64 with padding, as the files carry bytes.
std::string encodeBase64(const std::vector<uint8_t> &bytes);
// Nothing for text that is not padded standard Base64.
std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text);

// The integer of an integer token, clamped to 32 bits; none for any other value.
std::optional<int> clampedInt(const Json &value);

// Typed reads of the keys of one object, remembering the first failure. Required keys
// fail when absent, null or of another type; optional keys take their fallback when
// absent or null and fail on another type. After a failure every read gives its fallback.
class JsonObjectReader {
 public:
  explicit JsonObjectReader(const Json &object) : object_(object) {}

  int requiredInt(const char *key);
  bool requiredBool(const char *key);
  std::string requiredText(const char *key);
  // The array under the key; an empty array after a failure.
  const Json &requiredArray(const char *key);

  int optionalInt(const char *key, int fallback);
  bool optionalBool(const char *key, bool fallback);
  std::optional<std::string> optionalText(const char *key);
  // An absent or null key gives an empty array.
  const Json &optionalArray(const char *key);

  void fail(std::string key, std::string reason);
  bool failed() const { return error_.has_value(); }
  const ReadError &error() const { return *error_; }

 private:
  // The value under the key, or none when it is absent or null.
  const Json *find(const char *key) const;
  const Json *typed(const char *key, bool required, bool (Json::*test)() const noexcept,
                    const char *typeName);
  int optionalIntOr(const char *key, bool required, int fallback);

  const Json &object_;
  std::optional<ReadError> error_;
};

}  // namespace models
