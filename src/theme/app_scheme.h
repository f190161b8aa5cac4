/*
 * Holds the colours from which the theme code derives its palettes, lines and style sheets, as a
 * compile-time table, and finds an entry by name. schemeNamed hands out references into that one
 * table, so a scheme can be told by its address, as AppTheme::select does to see whether anything
 * changed. Several roles are seeds rather than final colours: the theme code shifts their
 * lightness until they contrast enough with what lies under them. The first entry is both the
 * fallback for unknown names and the scheme current at the start.
 */
#pragma once

// The four colour schemes as plain constants. Colours are 32-bit AARRGGBB values, the
// layout of QRgb, so QColor::fromRgba takes them as they are; the header needs no Qt and
// an AppScheme is trivially copyable, so a worker thread can take one by value.

#include <array>
#include <cstdint>
#include <string_view>

namespace theme {

// Picks the lightness steps of the toolkit palette, and whether a pressed filled button turns
// darker (dark) or lighter (light).
enum class Brightness { light, dark };

// Designated initialisers must follow the order of declaration, so moving a field here means
// moving it in each table entry.
struct AppScheme {
  std::string_view name;
  Brightness brightness = Brightness::light;

  // Roles, in the record's order.
  std::uint32_t barColor;
  std::uint32_t dimTarget;
  std::uint32_t checkerLight;
  std::uint32_t checkerDark;
  std::uint32_t hintBlue;
  // The house washes replace its alpha with their own, so only its red, green and blue count
  // there.
  std::uint32_t hintTarget;
  std::uint32_t hintRed;
  std::uint32_t bg;
  // Reaches beyond the lines: its hue and saturation tint the toolkit palette, and it seeds the
  // quiet texts, the icons and the frames of dialogs.
  std::uint32_t gridLine;
  // Also stands in for barColor on segment buttons when the bar contrasts less than 3:1 with bg.
  std::uint32_t groupBorder;
  std::uint32_t clueText;
  std::uint32_t userText;
  std::uint32_t errorText;
  std::uint32_t pencilText;
  std::uint32_t sameDigitCell;
  std::uint32_t clueCell;
  std::uint32_t keypadBg;
  std::uint32_t winGold;
  std::uint32_t unassignedCell;
  // The one translucent role in the table: alpha 0x30 is 48 of 255, about 19 percent.
  std::uint32_t goldGlow;
  std::uint32_t progressEmpty;
  std::uint32_t progressDim;
  std::uint32_t progressBright;

  // The palette of the board's groups.
  std::array<std::uint32_t, 4> groupColors;

  // The group colour for a colour index; indices outside 0..3 are clamped.
  constexpr std::uint32_t groupColor(int index) const {
    // Index -1 gives entry 0 and index 7 gives entry 3; unclamped, both would read outside the
    // array.
    return groupColors[index < 0 ? 0 : index > 3 ? 3 : index];
  }
};

namespace detail {

// Shared by earthy, marine and classic, so a change here shows in all three; midnight has its own
// darker set.
inline constexpr std::array<std::uint32_t, 4> lightGroupColors = {0xFFBED4EC, 0xFFB8D4B4,
                                                                  0xFFEABCBC, 0xFFE0D09C};

}  // namespace detail

// Every role must be given: a forgotten one would silently be transparent black.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wmissing-field-initializers"

inline constexpr std::array<AppScheme, 4> appSchemes = {{
    {.name = "earthy",
     .brightness = Brightness::light,
     .barColor = 0xFF4A3728,
     .dimTarget = 0xFFCCC8BB,
     .checkerLight = 0xFFD0CCC4,
     .checkerDark = 0xFFA8A49C,
     .hintBlue = 0xFF1A6AE0,
     .hintTarget = 0xFF1A8AE0,
     .hintRed = 0xFFCC2200,
     .bg = 0xFFF5F0E8,
     .gridLine = 0xFF8B7355,
     .groupBorder = 0xFF4A3728,
     .clueText = 0xFF1A0A00,
     .userText = 0xFF1A4A8A,
     .errorText = 0xFFCC2200,
     .pencilText = 0xFF3A5A7A,
     .sameDigitCell = 0xFFFFEAD4,
     .clueCell = 0xFFE8E0D0,
     .keypadBg = 0xFFDDD5C5,
     .winGold = 0xFFFF8C00,
     .unassignedCell = 0xFFEDEAE2,
     .goldGlow = 0x30C89040,
     .progressEmpty = 0xFFD0C8B8,
     .progressDim = 0xFF8A6A30,
     .progressBright = 0xFFFFAA00,
     .groupColors = detail::lightGroupColors},
    {.name = "marine",
     .brightness = Brightness::light,
     .barColor = 0xFF2C4A60,
     .dimTarget = 0xFFC4CFD8,
     .checkerLight = 0xFFCCD6DE,
     .checkerDark = 0xFF9FAEBA,
     .hintBlue = 0xFF1A6AE0,
     .hintTarget = 0xFF1A8AE0,
     .hintRed = 0xFFCC2200,
     .bg = 0xFFEDF2F6,
     .gridLine = 0xFF6A8296,
     .groupBorder = 0xFF2C4A60,
     .clueText = 0xFF0A1622,
     .userText = 0xFF1A5FB4,
     .errorText = 0xFFCC2200,
     .pencilText = 0xFF4A6A80,
     .sameDigitCell = 0xFFFFE9CC,
     .clueCell = 0xFFDEE6EC,
     .keypadBg = 0xFFD2DCE4,
     .winGold = 0xFFFF8C00,
     .unassignedCell = 0xFFE6ECF0,
     .goldGlow = 0x3030A0C8,
     .progressEmpty = 0xFFC8D2DA,
     .progressDim = 0xFF3A6A8A,
     .progressBright = 0xFF00A8D8,
     .groupColors = detail::lightGroupColors},
    {.name = "classic",
     .brightness = Brightness::light,
     .barColor = 0xFF181818,
     .dimTarget = 0xFFD8D8D8,
     .checkerLight = 0xFFDDDDDD,
     .checkerDark = 0xFFBBBBBB,
     .hintBlue = 0xFF1A6AE0,
     .hintTarget = 0xFF1A8AE0,
     .hintRed = 0xFFCC2200,
     .bg = 0xFFFFFFFF,
     .gridLine = 0xFF606060,
     .groupBorder = 0xFF181818,
     .clueText = 0xFF000000,
     .userText = 0xFF1A4A8A,
     .errorText = 0xFFCC2200,
     .pencilText = 0xFF708090,
     .sameDigitCell = 0xFFFFF2C8,
     .clueCell = 0xFFF2F2F2,
     .keypadBg = 0xFFEAEAEA,
     .winGold = 0xFFE07800,
     .unassignedCell = 0xFFF7F7F7,
     .goldGlow = 0x30D8B830,
     .progressEmpty = 0xFFDDDDDD,
     .progressDim = 0xFF9A7A20,
     .progressBright = 0xFFE0A000,
     .groupColors = detail::lightGroupColors},
    {.name = "midnight",
     .brightness = Brightness::dark,
     .barColor = 0xFF1E2630,
     .dimTarget = 0xFF1A2027,
     .checkerLight = 0xFF262E38,
     .checkerDark = 0xFF1A2129,
     .hintBlue = 0xFF4A9AF0,
     .hintTarget = 0xFF3AA0F0,
     .hintRed = 0xFFFF6050,
     .bg = 0xFF12161C,
     .gridLine = 0xFF3A4650,
     .groupBorder = 0xFF97A6B3,
     .clueText = 0xFFECF0F4,
     .userText = 0xFF74AEF0,
     .errorText = 0xFFFF7058,
     .pencilText = 0xFF93A7BB,
     .sameDigitCell = 0xFF3D3117,
     .clueCell = 0xFF1D242C,
     .keypadBg = 0xFF232B35,
     .winGold = 0xFFFFA030,
     .unassignedCell = 0xFF171D25,
     .goldGlow = 0x30FFC050,
     .progressEmpty = 0xFF2A323C,
     .progressDim = 0xFFA07830,
     .progressBright = 0xFFFFB040,
     .groupColors = {0xFF243B54, 0xFF25402A, 0xFF44292C, 0xFF3E3720}},
}};

#pragma GCC diagnostic pop

// The scheme with exactly this name, else the first one (earthy).
constexpr const AppScheme &schemeNamed(std::string_view name) {
  // Iterates by reference because the address is handed out; a copy would be gone on return. The
  // result does not refer to name, so a caller may pass a temporary string.
  for (const AppScheme &scheme : appSchemes) {
    // Case counts: "Midnight" matches nothing and ends at earthy.
    if (scheme.name == name) return scheme;
  }
  return appSchemes.front();
}

}  // namespace theme
