#pragma once

#include <optional>
#include <string_view>

namespace models {

// How cells narrowed to one candidate are filled: never, when tapped, or by themselves.
enum class AutoAnswerMode { none = 0, touch, auto_ };

constexpr std::string_view name(AutoAnswerMode mode) {
  switch (mode) {
    case AutoAnswerMode::touch: return "touch";
    case AutoAnswerMode::auto_: return "auto_";
    case AutoAnswerMode::none: break;
  }
  return "none";
}

// The mode stored under its name; an unknown name gives nothing.
constexpr std::optional<AutoAnswerMode> autoAnswerModeFromName(std::string_view text) {
  for (AutoAnswerMode mode : {AutoAnswerMode::none, AutoAnswerMode::touch, AutoAnswerMode::auto_}) {
    if (name(mode) == text) return mode;
  }
  return std::nullopt;
}

}  // namespace models
