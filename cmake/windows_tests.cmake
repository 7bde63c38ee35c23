# Core tests left out of the Windows build, each with its reason.
set(RAVKIT_WINDOWS_SKIPPED_TESTS
  # FIFOs and links to devices are POSIX objects; Windows has neither.
  hostile_files_test.cpp
  # Kill a child process at random points: fork, exec and SIGKILL.
  undo_journal_test.cpp
  restore_kill_test.cpp
  # Build their archives and folders with the POSIX back-up fixture (wait
  # statuses, permissions, symbolic links).
  hostile_archives_test.cpp
  previous_version_paths_test.cpp
  # Run ravkit-cli, unzip and 7z through a POSIX shell (popen, quoting,
  # redirections, exit statuses from wait). The Windows differential run
  # (tools/windows-differential) covers the command line instead.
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
  cli_check_test.cpp
  cli_conventions_test.cpp
  maintenance_cli_test.cpp
  undo_cli_test.cpp
  # The desktop's trash of the freedesktop rules, set up through setenv;
  # Windows has its Recycle Bin instead.
  trash_test.cpp
  # Gives a database pairs of names that differ only in letter case, which
  # cannot both exist on Windows, over the POSIX back-up fixture.
  file_name_case_test.cpp
  # Make their fixtures with POSIX calls (mkdtemp, utimensat, permissions).
  file_image_test.cpp
  folder_list_test.cpp
  maintenance_run_test.cpp)
foreach(skipped ${RAVKIT_WINDOWS_SKIPPED_TESTS})
  list(FILTER CORE_TESTS EXCLUDE REGEX "/core/${skipped}$")
endforeach()

# Single tests of POSIX behaviour, left out of the Windows run.
set(RAVKIT_WINDOWS_SKIPPED_CASES
  # The system's root is "/" there; Windows has drive letters.
  Volumes.RunningSystemHasARoot
  # POSIX settings paths; windows_settings_path_test.cpp has Windows' own.
  SettingsPath.PrefersAppdataThenXdgThenHome
  # Replace a file that is still open by a folder; Windows keeps the name
  # until the last handle closes.
  EraseRecord.WriteFailureIsReportedAndFlagsAreSet
  # Make symbolic links, which need a privilege on Windows.
  FileLayer.CreateNewRefusesATakenNameAndNeverFollowsALink
  FileLayer.RemoveTreeRemovesLinksNotWhatTheyLeadTo
  DatabaseLock.ALockFileThatIsNoFileIsRefusedByName
  # Two names that differ only in letter case cannot both exist on Windows.
  FileLayer.FindNameIgnoresLetterCaseAndRefusesTwoCandidates
  # Paths of "/" alone; windows_paths_test.cpp has Windows' own.
  FileLayer.PathsJoinAndSplitOneWay)
list(JOIN RAVKIT_WINDOWS_SKIPPED_CASES ":" skipped_cases)
set(RAVKIT_TEST_FILTER TEST_FILTER "-${skipped_cases}")
