# Core sources that still call the POSIX system directly and so are not yet
# part of the Windows build; each leaves this list with its port to the file
# layer.
set(RAVKIT_WINDOWS_PENDING
  backup/archive_extract.cpp
  backup/archive_files.cpp
  backup/archive_names.cpp
  backup/database_import.cpp
  backup/file_copy.cpp
  backup/restore.cpp
  widgets/folder_list.cpp)
foreach(pending ${RAVKIT_WINDOWS_PENDING})
  list(FILTER CORE_SOURCES EXCLUDE REGEX "/src/${pending}$")
endforeach()
