# Core tests left out of the Windows build, each with its reason.
set(RAVKIT_WINDOWS_SKIPPED_TESTS
  # FIFOs and links to devices are POSIX objects; Windows has neither.
  hostile_files_test.cpp
  # Kills a child process at random points: fork, exec and SIGKILL.
  undo_journal_test.cpp
  # Run ravkit-cli through a POSIX shell, and the command line is not yet
  # in the Windows build.
  cli_check_test.cpp
  cli_conventions_test.cpp
  database_lock_test.cpp
  maintenance_cli_test.cpp
  undo_cli_test.cpp
  # The back-up module is not yet in the Windows build.
  archive_limits_test.cpp
  backup_cli_test.cpp
  backup_extract_test.cpp
  backup_fault_test.cpp
  backup_file_copy_test.cpp
  backup_import_test.cpp
  backup_interop_test.cpp
  backup_list_test.cpp
  backup_names_test.cpp
  backup_restore_test.cpp
  backup_zip_test.cpp
  # Their subjects, or the POSIX calls they make their fixtures with, are
  # not yet in the Windows build.
  file_image_test.cpp
  folder_list_test.cpp
  ini_file_test.cpp
  maintenance_run_test.cpp
  settings_path_test.cpp)
foreach(skipped ${RAVKIT_WINDOWS_SKIPPED_TESTS})
  list(FILTER CORE_TESTS EXCLUDE REGEX "/core/${skipped}$")
endforeach()
