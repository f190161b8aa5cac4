/*
 * Parses message texts with placeholders and nested choices into a tree of parts, and answers
 * questions about that tree. Parsing is recursive: a sequence reads literal text and hands each
 * '{' to the placeholder step, which reads the cases of a choice, whose bodies are sequences
 * again. The steps share one position and one error text, and a failure moves the position to the
 * end so that every loop stops. The query functions walk the finished tree the same way,
 * descending into the case bodies.
 */
#include "message.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace l10n_gen {
namespace {

// The words a plural may use as cases. A select takes any word.
const std::set<std::string> kPluralWords = {"zero", "one", "two", "few", "many", "other"};

class Parser {
 public:
  explicit Parser(const std::string &source) : src_(source) {}

  ParseResult run() {
    ParseResult result;
    result.message = parseSequence();
    // parseSequence stops at a '}' without knowing whether a case is open. At the top level none
    // is, so leftover text means a stray brace: "a}b" stops at position 1 and fails.
    if (error_.empty() && pos_ < src_.size()) fail("unexpected '}'");
    result.error = error_;
    return result;
  }

 private:
  // Leaves the closing '}' unread for the caller to check.
  Message parseSequence() {
    Message out;
    std::string literal;
    while (pos_ < src_.size() && error_.empty()) {
      const char c = src_[pos_];
      if (c == '}') break;
      if (c == '{') {
        // Pending text is stored before the placeholder to keep the order: "Hi {name}!" gives
        // literal "Hi ", argument "name", literal "!".
        if (!literal.empty()) out.push_back({PartKind::literal, literal, {}});
        literal.clear();
        ++pos_;
        out.push_back(parsePlaceholder());
        continue;
      }
      literal += c;
      ++pos_;
    }
    if (!literal.empty()) out.push_back({PartKind::literal, literal, {}});
    return out;
  }

  // Starts just after the '{' and, on success, ends just after the matching '}'. It accepts
  // {name}, {$name} and {name, select or plural, cases}.
  Part parsePlaceholder() {
    Part part;
    skipSpaces();
    const bool constant = peek('$');
    if (constant) ++pos_;
    part.text = identifier();
    if (part.text.empty()) {
      fail("missing argument name");
      return part;
    }
    skipSpaces();
    if (peek('}')) {
      ++pos_;
      part.kind = constant ? PartKind::constant : PartKind::argument;
      return part;
    }
    // A constant cannot be chosen on, so {$name, ...} is rejected even though a comma follows.
    if (constant || !peek(',')) {
      fail("expected '}' or ',' after '" + part.text + "'");
      return part;
    }
    ++pos_;
    skipSpaces();
    const std::string type = identifier();
    if (type == "select")
      part.kind = PartKind::select;
    else if (type == "plural")
      part.kind = PartKind::plural;
    else {
      fail("unknown choice type '" + type + "'");
      return part;
    }
    skipSpaces();
    if (!peek(',')) {
      fail("expected ',' after '" + type + "'");
      return part;
    }
    ++pos_;
    parseCases(part);
    return part;
  }

  // Reads word{body} pairs up to and including the '}' that closes the whole choice. For "one{x}
  // other{y}}" the first two closing braces end the bodies and the third ends the loop.
  void parseCases(Part &part) {
    while (error_.empty()) {
      skipSpaces();
      if (peek('}')) {
        ++pos_;
        break;
      }
      const std::string word = caseWord();
      if (word.empty()) {
        fail("missing case word in choice on '" + part.text + "'");
        return;
      }
      if (part.kind == PartKind::plural && !kPluralWords.count(word)) {
        fail("unknown plural case '" + word + "'");
        return;
      }
      const bool duplicate = std::any_of(part.cases.begin(), part.cases.end(),
                                         [&](const Case &c) { return c.word == word; });
      if (duplicate) {
        fail("case '" + word + "' given twice");
        return;
      }
      skipSpaces();
      if (!peek('{')) {
        fail("expected '{' after case '" + word + "'");
        return;
      }
      ++pos_;
      Message body = parseSequence();
      if (!error_.empty()) return;
      // The body stops at a '}' or at the end of the text, so a missing brace here means the text
      // ran out.
      if (!peek('}')) {
        fail("unterminated case '" + word + "'");
        return;
      }
      ++pos_;
      part.cases.push_back({word, std::move(body)});
    }
    if (error_.empty() && part.cases.empty()) fail("choice on '" + part.text + "' has no cases");
  }

  // Empty when no name starts here, which callers treat as an error. The cast is needed because
  // isalnum is undefined for negative values, which the bytes of non-ASCII text can be where char
  // is signed.
  std::string identifier() {
    std::string out;
    while (pos_ < src_.size() &&
           (std::isalnum(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '_'))
      out += src_[pos_++];
    return out;
  }

  // Takes any characters up to a space or brace, so "=1" comes back whole; a plural then rejects
  // it as unknown while a select accepts it.
  std::string caseWord() {
    std::string out;
    while (pos_ < src_.size() && src_[pos_] != '{' && src_[pos_] != '}' && src_[pos_] != ' ')
      out += src_[pos_++];
    return out;
  }

  // False at the end of the text, so callers need no bounds test of their own.
  bool peek(char c) const { return pos_ < src_.size() && src_[pos_] == c; }
  void skipSpaces() {
    while (pos_ < src_.size() && src_[pos_] == ' ') ++pos_;
  }
  // Keeps the first error, since later ones would only follow from it.
  void fail(const std::string &message) {
    if (error_.empty()) error_ = message;
    pos_ = src_.size();
  }

  // A reference, so the source text must outlive the parser.
  const std::string &src_;
  std::size_t pos_ = 0;
  std::string error_;
};

// Collects each name once, in order of first appearance, including the arguments that choices are
// made on.
void collectNames(const Message &message, std::vector<std::string> &out) {
  for (const Part &part : message) {
    if (part.kind == PartKind::literal || part.kind == PartKind::constant) continue;
    if (std::find(out.begin(), out.end(), part.text) == out.end()) out.push_back(part.text);
    for (const Case &c : part.cases) collectNames(c.body, out);
  }
}

}  // namespace

ParseResult parseMessage(const std::string &source) {
  ParseResult result = Parser(source).run();
  // Callers get either an error or a message, not a half-parsed one.
  if (!result.error.empty()) result.message.clear();
  return result;
}

std::vector<std::string> argumentNames(const Message &message) {
  std::vector<std::string> out;
  collectNames(message, out);
  return out;
}

// One part that surely uses the name is enough, but a choice counts only if it chooses on the name
// or all its cases use it. In "{n, plural, one{{who}} other{all}}" this holds for n but not for
// who.
bool usesEverywhere(const Message &message, const std::string &name) {
  return std::any_of(message.begin(), message.end(), [&](const Part &part) {
    switch (part.kind) {
      case PartKind::literal:
      case PartKind::constant: return false;
      case PartKind::argument: return part.text == name;
      case PartKind::select:
      case PartKind::plural:
        return part.text == name ||
               std::all_of(part.cases.begin(), part.cases.end(),
                           [&](const Case &c) { return usesEverywhere(c.body, name); });
    }
    return false;
  });
}

// Returns the argument of the first choice lacking an "other" case, testing an outer choice before
// those nested in its cases.
std::optional<std::string> choiceWithoutOther(const Message &message) {
  for (const Part &part : message) {
    if (part.kind != PartKind::select && part.kind != PartKind::plural) continue;
    const bool hasOther = std::any_of(part.cases.begin(), part.cases.end(),
                                      [](const Case &c) { return c.word == "other"; });
    if (!hasOther) return part.text;
    for (const Case &c : part.cases)
      if (auto inner = choiceWithoutOther(c.body)) return inner;
  }
  return std::nullopt;
}

}  // namespace l10n_gen
