# Everything comes from Debian packages (see scripts/install-deps).
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

# Debian's JUCE does not bundle its codecs or image libraries.
pkg_check_modules(VELTRANE_CODECS REQUIRED IMPORTED_TARGET
  flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)
# The editor asks fontconfig for faces that have the characters its own lack.
pkg_check_modules(VELTRANE_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

if(VELTRANE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VELTRANE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
