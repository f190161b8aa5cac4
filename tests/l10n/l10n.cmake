grivelle_test(test_l10n
  ${CMAKE_CURRENT_LIST_DIR}/message_choice_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_localizations_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_texts_test.cpp
  LIBS grivelle_l10n)

grivelle_test(test_l10n_files
  ${CMAKE_CURRENT_LIST_DIR}/catalog_files_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/l10n_gen_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog_cases_test.cpp
  ${PROJECT_SOURCE_DIR}/tools/l10n_gen/message.cpp
  LIBS Qt6::Core nlohmann_json::nlohmann_json)
target_include_directories(test_l10n_files PRIVATE ${PROJECT_SOURCE_DIR}/tools/l10n_gen)
add_dependencies(test_l10n_files grivelle_l10n_gen)
