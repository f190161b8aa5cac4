# Fails when a source file includes from a layer above its own.
# Usage: cmake -DROOT=<source tree> -P check_includes.cmake

# Each rule: a folder (relative to ROOT) and the include prefixes its files may not use.
# "<Q" stands for any Qt header.
set(above_core "puzzle/binding/,puzzle/game/,puzzle/hints/,puzzle/hint_text/,models/,services/,screens/,widgets/,theme/,import/,l10n/,util/,platform/")
# The screens' feature folders above the game screen, above sharing, and apart from them.
set(above_game "screens/shell/,screens/album/")
set(above_sharing "${above_game},screens/game/")
set(pictures "screens/editable_grid/,screens/crop/")
set(apart "screens/settings/,screens/help/,screens/bug_report/")
set(rules
  "engine|<Q,${above_core}"
  "src/puzzle/core|<Q,puzzle/solver/,${above_core}"
  "src/puzzle/solver|<Q,${above_core}"
  "src/puzzle/binding|puzzle/solver/,puzzle/game/,puzzle/hints/,puzzle/hint_text/,models/,services/,screens/,widgets/,theme/,import/,l10n/"
  "src/puzzle/hints|puzzle/binding/,puzzle/game/,puzzle/hint_text/,models/,services/,screens/,widgets/,theme/,import/,l10n/"
  # models may use the binding, which lies below it as core does.
  "src/models|puzzle/game/,puzzle/hint_text/,services/,screens/,widgets/,import/"
  "src/puzzle/game|puzzle/hint_text/,services/,screens/,widgets/,theme/,import/"
  "src/puzzle/hint_text|services/,screens/,widgets/,theme/,import/"
  "src/l10n|puzzle/,models/,services/,screens/,widgets/,theme/,import/,util/,platform/"
  # util names the puzzle vocabulary of core in its labels.
  "src/util|puzzle/binding/,puzzle/solver/,puzzle/game/,puzzle/hints/,puzzle/hint_text/,models/,services/,screens/,widgets/,theme/,import/,platform/"
  "src/platform|puzzle/,models/,services/,screens/,widgets/,theme/,import/,l10n/,util/"
  "src/services|screens/,widgets/"
  "src/import|screens/,widgets/,theme/"
  "src/theme|screens/,widgets/"
  "src/widgets|screens/"
  # The views: common pieces, then the app's frame, then the board and the album's views,
  # which never include each other.
  "src/widgets/common|widgets/shell/,widgets/board/,widgets/album/"
  "src/widgets/shell|widgets/board/,widgets/album/"
  "src/widgets/board|widgets/album/"
  "src/widgets/album|widgets/board/"
  # The screens: the shell above the album, the album above the game screen, the game
  # screen above sharing and help, sharing above the editable grid, that above the crop
  # page; settings above help; the bug report beside them all.
  "src/screens/album|screens/shell/"
  "src/screens/game|${above_game},screens/settings/,screens/bug_report/"
  "src/screens/sharing|${above_sharing},${apart}"
  "src/screens/editable_grid|${above_sharing},screens/sharing/,${apart}"
  "src/screens/crop|${above_sharing},screens/sharing/,screens/editable_grid/,${apart}"
  "src/screens/settings|${above_sharing},screens/sharing/,${pictures},screens/bug_report/"
  "src/screens/help|${above_sharing},screens/sharing/,${pictures},screens/settings/,screens/bug_report/"
  "src/screens/bug_report|${above_sharing},screens/sharing/,${pictures},screens/settings/,screens/help/")

set(violations 0)
foreach(rule ${rules})
  string(FIND "${rule}" "|" bar)
  string(SUBSTRING "${rule}" 0 ${bar} folder)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${rule}" ${from} -1 forbidden)
  string(REPLACE "," ";" forbidden "${forbidden}")
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" target "${line}")
      string(REGEX MATCH "^[ \t]*#[ \t]*include[ \t]*<" angled "${line}")
      foreach(prefix ${forbidden})
        set(hit FALSE)
        if(prefix STREQUAL "<Q")
          if(angled AND target MATCHES "^Q")
            set(hit TRUE)
          endif()
        else()
          string(FIND "${target}" "${prefix}" at)
          if(at EQUAL 0)
            set(hit TRUE)
          endif()
        endif()
        if(hit)
          file(RELATIVE_PATH shown ${ROOT} ${file})
          message("${shown}: includes ${target}, which lies above ${folder}")
          math(EXPR violations "${violations} + 1")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

# Only the screens and the shell open screens.
file(GLOB_RECURSE files ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
foreach(file ${files})
  file(RELATIVE_PATH shown ${ROOT} ${file})
  if(shown MATCHES "^src/screens/" OR shown MATCHES "^src/[^/]*$")
    continue()
  endif()
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"screens/")
  foreach(line ${includes})
    message("${shown}: ${line}, but only the screens and the shell include screens")
    math(EXPR violations "${violations} + 1")
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) point upward")
endif()
