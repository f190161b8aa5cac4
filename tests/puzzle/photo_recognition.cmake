grivelle_test(test_puzzle_photo_recognition ${CMAKE_CURRENT_LIST_DIR}/photo_recognition_test.cpp
  LIBS grivelle_puzzle)
