# The memory video renderer of libs/tap.
set(test_libraries kvn_tap)
