# The cases that measure how long the window's thread is held. RUN_SERIAL only keeps ctest
# from running other tests of the same run beside them; other programs on the machine still
# share its cores, which is why each case weighs its longest stall against the whole time
# it waited rather than against a fixed bound.
set_tests_properties(
  ImportScreenTest.ARunawayPuzzleIsRefusedWhileThePageKeepsTurning
  IncomingLinks.ARunawayLinkIsRefusedWhileTheWindowKeepsTurning
  PROPERTIES RUN_SERIAL TRUE)
