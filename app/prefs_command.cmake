# The `hooprush prefs` command as a library of its own, so its tests need no game.
# Included by whoever needs it first; the guard keeps it defined once.
add_library(hr_prefs_command STATIC ${CMAKE_CURRENT_LIST_DIR}/prefs_command.cpp)
hr_setup_target(hr_prefs_command)
target_link_libraries(hr_prefs_command PUBLIC hr_core)
