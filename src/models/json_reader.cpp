#include "models/json_reader.h"

#include "models/folder_writer.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <cstdint>
#include <limits>

namespace models {

namespace {

// Each Base64 character's six bits placed for its position in a group of four; anything
// else, the padding included, sets the bits above a group's 24.
constexpr std::array<std::array<uint32_t, 256>, 4> kBase64Shifted = [] {
  std::array<std::array<uint32_t, 256>, 4> tables{};
  for (int position = 0; position < 4; ++position) {
    auto &table = tables[static_cast<size_t>(position)];
    table.fill(0xFF000000u);
    const int shift = 18 - 6 * position;
    auto put = [&](int c, int value) {
      table[static_cast<size_t>(c)] = static_cast<uint32_t>(value) << shift;
    };
    for (int i = 0; i < 26; ++i) {
      put('A' + i, i);
      put('a' + i, 26 + i);
    }
    for (int i = 0; i < 10; ++i) put('0' + i, 52 + i);
    put('+', 62);
    put('/', 63);
  }
  return tables;
}();

// The puzzle states make up most of a game file, and the tokenizer reads strings a byte
// at a time. So the long values of the Base64 keys are lifted out before it runs, each
// replaced by a short stand-in: "\u0000" and its index. The stand-in cannot be mistaken
// for text of the file, since a file holding "\u0000" is not lifted at all. Only values
// without escapes are lifted, and they are checked when decoded: text that is not
// Base64 fails there, as it would have failed after the tokenizer.
constexpr size_t kLiftedLength = 256;
constexpr std::string_view kStandIn = "\\u0000";

struct LiftedText {
  std::string text;
  std::vector<std::string_view> runs;
};

std::optional<LiftedText> liftBase64Values(std::string_view text,
                                           std::span<const std::string_view> keys) {
  if (keys.empty() || text.size() < kLiftedLength ||
      text.find(kStandIn) != std::string_view::npos) {
    return std::nullopt;
  }
  LiftedText lifted;
  size_t copiedUpTo = 0;
  std::string_view previous;  // the last string, while only a ":" has followed it
  size_t previousEnd = 0;
  for (size_t at = text.find('"'); at != std::string_view::npos; at = text.find('"', at + 1)) {
    size_t end = text.find('"', at + 1);
    if (end == std::string_view::npos) break;  // unterminated: the tokenizer will say so
    bool escaped = std::memchr(text.data() + at + 1, '\\', end - at - 1) != nullptr;
    if (escaped) {
      // An escaped quote does not end the string: find its true end.
      end = at + 1;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
      if (end >= text.size()) break;
    }
    const std::string_view content = text.substr(at + 1, end - at - 1);
    const bool isValueOfKey = at == previousEnd + 2 && text[previousEnd + 1] == ':' &&
                              std::find(keys.begin(), keys.end(), previous) != keys.end();
    if (!escaped && isValueOfKey && content.size() >= kLiftedLength) {
      lifted.text.append(text.substr(copiedUpTo, at + 1 - copiedUpTo));
      lifted.text.append(kStandIn);
      lifted.text.append(std::to_string(lifted.runs.size()));
      lifted.runs.push_back(content);
      copiedUpTo = end;
    }
    previous = escaped ? std::string_view() : content;
    previousEnd = end;
    at = end;
  }
  if (lifted.runs.empty()) return std::nullopt;
  lifted.text.append(text.substr(copiedUpTo));
  return lifted;
}

// The library's DOM builder, except that an integer token beyond 64 bits, which the
// lexer hands over as a float, is kept as a clamped integer, and lifted strings are put
// back.
class DomBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  DomBuilder(Json &target, const std::vector<std::string_view> *runs)
      : json_sax_dom_parser(target, false), runs_(runs) {}

  // The tokenizer keeps no stack of its own, so refusing here stops a deep text before
  // any tree of it exists for a copy or a reader to recurse into.
  bool start_object(std::size_t elements) {
    return deeper() && json_sax_dom_parser::start_object(elements);
  }
  bool start_array(std::size_t elements) {
    return deeper() && json_sax_dom_parser::start_array(elements);
  }
  bool end_object() {
    --depth_;
    return json_sax_dom_parser::end_object();
  }
  bool end_array() {
    --depth_;
    return json_sax_dom_parser::end_array();
  }

  bool number_float(number_float_t value, const string_t &token) {
    if (token.find_first_of(".eE") == string_t::npos) {
      if (!token.empty() && token.front() == '-') {
        return number_integer(std::numeric_limits<number_integer_t>::min());
      }
      return number_unsigned(std::numeric_limits<number_unsigned_t>::max());
    }
    return json_sax_dom_parser::number_float(value, token);
  }

  bool string(string_t &value) {
    restore(value);
    return json_sax_dom_parser::string(value);
  }

  bool key(string_t &value) {
    restore(value);
    return json_sax_dom_parser::key(value);
  }

  bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error) {
    message = error.what();
    return false;
  }

  std::string message;

 private:
  void restore(string_t &value) const {
    if (!runs_ || value.empty() || value.front() != '\0') return;
    value.assign((*runs_)[std::stoul(value.substr(1))]);
  }

  bool deeper() {
    if (++depth_ <= kMaxJsonDepth) return true;
    message = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }

  const std::vector<std::string_view> *runs_;
  int depth_ = 0;
};

}  // namespace

QString ReadError::text() const {
  if (key.empty()) return QString::fromStdString(reason);
  return QStringLiteral("\"%1\": %2")
      .arg(QString::fromStdString(key), QString::fromStdString(reason));
}

ReadResult<Json> parseJsonText(std::string_view text,
                               std::span<const std::string_view> base64Keys) {
  Json root;
  const std::optional<LiftedText> lifted = liftBase64Values(text, base64Keys);
  DomBuilder builder(root, lifted ? &lifted->runs : nullptr);
  const std::string_view parsed = lifted ? std::string_view(lifted->text) : text;
  if (!Json::sax_parse(parsed, &builder) || builder.is_errored()) {
    return ReadError{"", builder.message.empty() ? "not JSON" : builder.message};
  }
  return root;
}

ReadResult<Json> readJsonFile(const QString &path, qint64 limit,
                              std::span<const std::string_view> base64Keys) {
  FileBytes file = readWholeFile(path, limit);
  if (!file.result.ok()) return ReadError{"", file.result.error.toStdString()};
  ReadResult<Json> json = parseJsonText(
      std::string_view(file.bytes.constData(), static_cast<size_t>(file.bytes.size())),
      base64Keys);
  if (!json.ok()) json.error.reason = path.toStdString() + ": " + json.error.reason;
  return json;
}

QByteArray compactJson(const Json &json) {
  const std::string text = json.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string encodeBase64(const std::vector<uint8_t> &bytes) {
  const QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char *>(bytes.data()),
                                                 static_cast<qsizetype>(bytes.size()));
  const QByteArray text = raw.toBase64();
  return std::string(text.constData(), static_cast<size_t>(text.size()));
}

std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return std::vector<uint8_t>();
  const size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<uint8_t> bytes(text.size() / 4 * 3 - padding);
  const auto *in = reinterpret_cast<const uint8_t *>(text.data());
  uint8_t *out = bytes.data();
  // Every group but a padded last one; a foreign character sets bits above the 24 of a
  // group, and so does "=" anywhere but at the end.
  const size_t whole = text.size() / 4 - (padding > 0 ? 1 : 0);
  uint32_t seen = 0;
  for (size_t i = 0; i < whole; ++i, in += 4, out += 3) {
    const uint32_t group = kBase64Shifted[0][in[0]] | kBase64Shifted[1][in[1]] |
                           kBase64Shifted[2][in[2]] | kBase64Shifted[3][in[3]];
    seen |= group;
    out[0] = static_cast<uint8_t>(group >> 16);
    out[1] = static_cast<uint8_t>(group >> 8);
    out[2] = static_cast<uint8_t>(group);
  }
  if (seen > 0xFFFFFF) return std::nullopt;
  if (padding > 0) {
    const uint32_t group = kBase64Shifted[0][in[0]] | kBase64Shifted[1][in[1]] |
                           (padding == 2 ? 0 : kBase64Shifted[2][in[2]]);
    if (group > 0xFFFFFF) return std::nullopt;
    out[0] = static_cast<uint8_t>(group >> 16);
    if (padding == 1) out[1] = static_cast<uint8_t>(group >> 8);
  }
  return bytes;
}

std::optional<int> clampedInt(const Json &value) {
  if (value.is_number_unsigned()) {
    return static_cast<int>(std::min<uint64_t>(value.get<uint64_t>(), INT32_MAX));
  }
  if (value.is_number_integer()) {
    return static_cast<int>(std::clamp<int64_t>(value.get<int64_t>(), INT32_MIN, INT32_MAX));
  }
  return std::nullopt;
}

const Json *JsonObjectReader::find(const char *key) const {
  auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

void JsonObjectReader::fail(std::string key, std::string reason) {
  if (!error_) error_ = ReadError{std::move(key), std::move(reason)};
}

const Json *JsonObjectReader::typed(const char *key, bool required,
                                    bool (Json::*test)() const noexcept, const char *typeName) {
  if (error_) return nullptr;
  const Json *value = find(key);
  if (!value) {
    if (required) fail(key, object_.contains(key) ? "is null" : "is missing");
    return nullptr;
  }
  if (!(value->*test)()) {
    fail(key, std::string("is not ") + typeName);
    return nullptr;
  }
  return value;
}

int JsonObjectReader::requiredInt(const char *key) { return optionalIntOr(key, true, 0); }

int JsonObjectReader::optionalInt(const char *key, int fallback) {
  return optionalIntOr(key, false, fallback);
}

int JsonObjectReader::optionalIntOr(const char *key, bool required, int fallback) {
  const Json *value = typed(key, required, &Json::is_number_integer, "an integer");
  return value ? *clampedInt(*value) : fallback;
}

bool JsonObjectReader::requiredBool(const char *key) {
  const Json *value = typed(key, true, &Json::is_boolean, "a boolean");
  return value && value->get<bool>();
}

bool JsonObjectReader::optionalBool(const char *key, bool fallback) {
  const Json *value = typed(key, false, &Json::is_boolean, "a boolean");
  return value ? value->get<bool>() : fallback;
}

std::string JsonObjectReader::requiredText(const char *key) {
  const Json *value = typed(key, true, &Json::is_string, "text");
  return value ? value->get<std::string>() : std::string();
}

std::optional<std::string> JsonObjectReader::optionalText(const char *key) {
  const Json *value = typed(key, false, &Json::is_string, "text");
  if (!value) return std::nullopt;
  return value->get<std::string>();
}

const Json &JsonObjectReader::requiredArray(const char *key) {
  static const Json empty = Json::array();
  const Json *value = typed(key, true, &Json::is_array, "an array");
  return value ? *value : empty;
}

const Json &JsonObjectReader::optionalArray(const char *key) {
  static const Json empty = Json::array();
  const Json *value = typed(key, false, &Json::is_array, "an array");
  return value ? *value : empty;
}

}  // namespace models
