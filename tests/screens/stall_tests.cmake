# The cases that measure how long the window's thread is held run alone, so that other
# programs on the machine's cores cannot hold it for them.
set_tests_properties(
  ImportScreenTest.ARunawayPuzzleIsRefusedWhileThePageKeepsTurning
  IncomingLinks.ARunawayLinkIsRefusedWhileTheWindowKeepsTurning
  PROPERTIES RUN_SERIAL TRUE)
