# The name of a build that no target file names (see ../CMakeLists.txt),
# which gets the archive alone: its system and processor, the processor as
# the Linux targets' names spell it, whatever the host calls it.
set(package_arch ${CMAKE_SYSTEM_PROCESSOR})
if(package_arch MATCHES "^(AMD64|amd64|x64)$")
  set(package_arch x86_64)
elseif(package_arch MATCHES "^(arm64|ARM64)$")
  set(package_arch aarch64)
endif()
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${package_arch}" package_target)
