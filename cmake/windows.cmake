# Core sources that still call the POSIX system directly and so are not yet
# part of the Windows build; each leaves with its port to the file layer.
set(RAVKIT_WINDOWS_PENDING)
foreach(pending ${RAVKIT_WINDOWS_PENDING})
  list(FILTER CORE_SOURCES EXCLUDE REGEX "/src/${pending}$")
endforeach()
