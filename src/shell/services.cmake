# Host services: tray menu, global hotkey, start at login, opener and debug log.
# Portable part: no GTK, X11 or D-Bus include; every service has an in-memory fake.
add_library(nimbara_services STATIC
  shell/autostart.cpp
  shell/debug_log.cpp
  shell/folder_lock.cpp
  shell/folder_snapshot.cpp
  shell/write_watch.cpp
  shell/hotkey.cpp
  shell/key_combo.cpp
  shell/opener.cpp
  shell/render_path.cpp
  shell/storage_room.cpp
  shell/tray_menu.cpp
  shell/user_dirs.cpp
  shell/xdg_autostart.cpp
)
target_link_libraries(nimbara_services PUBLIC nimbara_core)

nimbara_test(services_tests
  SOURCES
    shell/autostart_test.cpp
    shell/debug_log_test.cpp
    shell/folder_lock_test.cpp
    shell/folder_snapshot_test.cpp
    shell/write_watch_test.cpp
    shell/hotkey_test.cpp
    shell/key_combo_test.cpp
    shell/opener_test.cpp
    shell/render_path_test.cpp
    shell/storage_room_test.cpp
    shell/tray_menu_test.cpp
    shell/user_dirs_test.cpp
  LIBS nimbara_services)

# Linux backends: the only files of the services that include GTK, X11, GIO or the indicator.
if(NIMBARA_BUILD_APP)
  pkg_check_modules(NIMBARA_SERVICES_LINUX REQUIRED IMPORTED_TARGET
    gtk+-3.0 gio-2.0 ayatana-appindicator3-0.1 x11)

  add_library(nimbara_services_linux STATIC
    shell/linux/appindicator_tray.cpp
    shell/linux/child_descriptors.cpp
    shell/linux/folder_probe.cpp
    shell/linux/gio_opener.cpp
    shell/linux/process_supervisor.cpp
    shell/linux/x11_global_shortcuts.cpp
  )
  target_link_libraries(nimbara_services_linux PUBLIC nimbara_services PkgConfig::NIMBARA_SERVICES_LINUX)

  # No display needed: GIO default handlers are stubbed through the XDG folders.
  nimbara_test(services_linux_tests
    SOURCES
      shell/linux/child_descriptors_test.cpp
      shell/linux/folder_probe_test.cpp
      shell/linux/gio_opener_test.cpp
    LIBS nimbara_services_linux)

  # Need an X display and a session bus; they skip without DISPLAY.
  # Run: xvfb-run -a dbus-run-session -- ctest -L display
  add_executable(services_display_tests
    shell/linux/appindicator_tray_test.cpp
    shell/linux/file_manager_test.cpp
    shell/linux/x11_global_shortcuts_test.cpp
  )
  target_link_libraries(services_display_tests PRIVATE nimbara_services_linux
    GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(services_display_tests PRIVATE
    NIMBARA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(services_display_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS display RUN_SERIAL TRUE)
endif()
