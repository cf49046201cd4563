# The libraries of src/ that the tests use.
set(test_libraries kvn_control kvn_startup kvn_widgets)

