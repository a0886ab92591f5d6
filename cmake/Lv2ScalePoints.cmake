# Run after JUCE's LV2 helper has written dsp.ttl: cmake -DTTL=<dsp.ttl> -P Lv2ScalePoints.cmake
#
# JUCE 7.0.5 writes each discrete parameter's lv2:minimum and lv2:maximum in the
# parameter's own units but its scale points normalised to 0..1, so a host that
# offers the labels sends the wrong value ("16x" of 0..2 arrives as 1, "4x").
# This rewrites scale point i of n as minimum + i * (maximum - minimum) / (n - 1),
# the plain value JUCE meant; it stops the build on any block it does not expect.
file(READ "${TTL}" text)
set(result "")
while(NOT text STREQUAL "")
  # JUCE ends every statement with " .\n\n".
  string(FIND "${text}" "\n\n" cut)
  if(cut EQUAL -1)
    set(block "${text}")
    set(text "")
  else()
    math(EXPR cut "${cut} + 2")
    string(SUBSTRING "${text}" 0 ${cut} block)
    string(SUBSTRING "${text}" ${cut} -1 text)
  endif()

  if(block MATCHES "lv2:scalePoint")
    if(NOT block MATCHES "lv2:minimum (-?[0-9]+) ;")
      message(FATAL_ERROR "${TTL}: a discrete parameter without a whole minimum:\n${block}")
    endif()
    set(minimum ${CMAKE_MATCH_1})
    if(NOT block MATCHES "lv2:maximum (-?[0-9]+)[ \t]*;")
      message(FATAL_ERROR "${TTL}: a discrete parameter without a whole maximum:\n${block}")
    endif()
    set(maximum ${CMAKE_MATCH_1})
    string(REGEX MATCHALL "rdf:value " points "${block}")
    list(LENGTH points count)
    math(EXPR span "${maximum} - ${minimum}")
    math(EXPR last "${count} - 1")
    if(count LESS 2 OR NOT span EQUAL last)
      message(FATAL_ERROR "${TTL}: ${count} scale points for ${minimum}..${maximum}:\n${block}")
    endif()

    # One step per point: point i is minimum + i. Rewritten in order, up to each " ;".
    set(fixed "")
    foreach(index RANGE ${last})
      string(FIND "${block}" "rdf:value " at)
      string(SUBSTRING "${block}" 0 ${at} before)
      string(SUBSTRING "${block}" ${at} -1 block)
      string(FIND "${block}" " ;" end)
      string(SUBSTRING "${block}" ${end} -1 block)
      math(EXPR value "${minimum} + ${index}")
      string(APPEND fixed "${before}rdf:value ${value}")
    endforeach()
    set(block "${fixed}${block}")
  endif()
  string(APPEND result "${block}")
endwhile()
file(WRITE "${TTL}" "${result}")
