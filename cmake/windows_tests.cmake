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
  # Read archives with unzip, 7z and Python, run through a POSIX shell.
  backup_interop_test.cpp
  backup_names_test.cpp
  # Symbolic links, device and FIFO entries, the immutable flag of Linux.
  backup_extract_test.cpp
  backup_restore_test.cpp
  # The desktop's trash of the freedesktop rules, set up through setenv;
  # Windows has its Recycle Bin instead.
  trash_test.cpp
  backup_cli_test.cpp
  # Gives a database pairs of names that differ only in letter case, which
  # cannot both exist on Windows, over the POSIX back-up fixture.
  file_name_case_test.cpp
  # Make their fixtures with POSIX calls (mkdtemp, symbolic links).
  folder_list_test.cpp
  # Expect POSIX paths and file systems: names joined with "/", a name that
  # is no UTF-8, two spellings of one name as two files, folder flushes.
  backup_import_test.cpp
  backup_list_test.cpp
  backup_zip_test.cpp
  maintenance_run_test.cpp
  # A working folder removed under the program by the shell that starts it.
  cli_shell_test.cpp
  # A second file system at /dev/shm.
  backup_file_copy_test.cpp
  resize_other_device_test.cpp)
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
