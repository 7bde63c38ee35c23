# Core sources that still call the POSIX system directly and so are not yet
# part of the Windows build; each leaves this list with its port to the file
# layer. file_read.cpp's descriptor functions have a Windows side of their
# own in windows_file_read.cpp.
set(RAVKIT_WINDOWS_PENDING
  platform/file_read.cpp
  app/settings_path.cpp
  backup/archive_extract.cpp
  backup/archive_files.cpp
  backup/archive_names.cpp
  backup/database_import.cpp
  backup/file_copy.cpp
  backup/restore.cpp
  records/file_image.cpp
  widgets/folder_list.cpp)
foreach(pending ${RAVKIT_WINDOWS_PENDING})
  list(FILTER CORE_SOURCES EXCLUDE REGEX "/src/${pending}$")
endforeach()
