# Applies -fsanitize=... to every target when VELTRANE_SANITIZE is set.
if(VELTRANE_SANITIZE)
  add_compile_options(-fsanitize=${VELTRANE_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${VELTRANE_SANITIZE})
  if(VELTRANE_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# JUCE's own module units, as compiled into the targets of the calling folder.
# They report undefined behaviour and carry on: Debian's JUCE has faults of its
# own (its GIF decoder reads before its buffer) that are not ours to fix. Our
# units keep stopping at their first report, and JUCE's inline code compiled
# into them does too. They are built at -O1 with line tables only, as the
# sanitizers advise: instrumented at -O2 -g they took three times as long, the
# longest step of the whole build (juce_gui_basics, over four minutes).
function(veltrane_sanitize_juce_units)
  if(NOT VELTRANE_SANITIZE)
    return()
  endif()
  set(options -O1 -g1)
  if(VELTRANE_SANITIZE MATCHES "undefined")
    list(APPEND options -fsanitize-recover=undefined)
  endif()
  file(GLOB units ${JUCE_MODULES_DIR}/*/juce_*.cpp
    ${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp)
  set_source_files_properties(${units} PROPERTIES COMPILE_OPTIONS "${options}")
endfunction()
