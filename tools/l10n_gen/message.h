#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The message syntax of the catalog files, a subset of ICU MessageFormat:
//   literal text, {name}, {name, select, case{...} ... other{...}},
//   {name, plural, zero{...} one{...} two{...} few{...} many{...} other{...}}.
// Apostrophes have no special meaning; braces cannot appear as literal text.
// {$name} inserts one of the build's configuration constants.
namespace l10n_gen {

struct Part;
using Message = std::vector<Part>;

enum class PartKind { literal, argument, constant, select, plural };

struct Case {
  std::string word;
  Message body;
};

struct Part {
  PartKind kind = PartKind::literal;
  std::string text;  // literal text, or the argument / constant name
  std::vector<Case> cases;
};

struct ParseResult {
  Message message;
  std::string error;  // empty on success
};

ParseResult parseMessage(const std::string &source);

// Argument names a message reads anywhere (choice selectors included).
std::vector<std::string> argumentNames(const Message &message);

// True when every path through the message reads the argument.
bool usesEverywhere(const Message &message, const std::string &name);

// The first choice (depth first) without an "other" case, if any.
std::optional<std::string> choiceWithoutOther(const Message &message);

}  // namespace l10n_gen
