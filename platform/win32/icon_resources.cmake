# Writes the resource script that carries the window icon into the executable, as the system keeps
# an icon: each image of the icon file as an RT_ICON resource of its own (IDs 30001, 30002, ...,
# the image bytes unchanged) and the icon directory as the RT_GROUP_ICON resource 1, whose entries
# are the file's entries with each image's offset replaced by its resource ID.
#
#   cmake -DICON=<file.ico> -DOUT=<file.rc> -P icon_resources.cmake
#
# The bytes go into the script as raw data (16-bit words, least significant byte first), because
# the resource compiler's ICON statement would number the images itself.

set(first_id 30001)

file(READ "${ICON}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")

# The byte at `offset` as two hex digits.
function(byte_hex offset out)
  math(EXPR at "${offset} * 2")
  string(SUBSTRING "${hex}" ${at} 2 b)
  set(${out} "${b}" PARENT_SCOPE)
endfunction()

# The little-endian number of `count` bytes at `offset`.
function(read_number offset count out)
  if(offset GREATER size OR offset EQUAL size)
    message(FATAL_ERROR "${ICON}: ends before byte ${offset}")
  endif()
  math(EXPR end "${offset} + ${count}")
  if(end GREATER size)
    message(FATAL_ERROR "${ICON}: ends inside a field at byte ${offset}")
  endif()
  set(digits "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last} 0 -1)
    math(EXPR o "${offset} + ${i}")
    byte_hex(${o} b)
    string(APPEND digits "${b}")
  endforeach()
  math(EXPR value "0x${digits}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# The raw-data block of a list of hex byte pairs ("28" "00" ...).
function(raw_block bytes out)
  list(LENGTH bytes n)
  set(text "")
  set(line "")
  set(i 0)
  while(i LESS n)
    list(GET bytes ${i} lo)
    math(EXPR next "${i} + 1")
    if(next LESS n)
      list(GET bytes ${next} hi)
      set(item "0x${hi}${lo}")
      math(EXPR i "${i} + 2")
    else()
      # An odd last byte goes in as a one-character string (octal escape).
      math(EXPR v "0x${lo}")
      math(EXPR o2 "${v} / 64")
      math(EXPR o1 "(${v} / 8) % 8")
      math(EXPR o0 "${v} % 8")
      set(item "\"\\${o2}${o1}${o0}\"")
      math(EXPR i "${i} + 1")
    endif()
    if(line STREQUAL "")
      set(line "  ${item}")
    else()
      string(APPEND line ", ${item}")
    endif()
    string(LENGTH "${line}" length)
    if(length GREATER 90 AND i LESS n)
      string(APPEND text "${line},\n")
      set(line "")
    endif()
  endwhile()
  string(APPEND text "${line}\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(bytes_at offset count out)
  set(list "")
  math(EXPR last "${offset} + ${count} - 1")
  foreach(o RANGE ${offset} ${last})
    byte_hex(${o} b)
    list(APPEND list ${b})
  endforeach()
  set(${out} "${list}" PARENT_SCOPE)
endfunction()

read_number(0 2 reserved)
read_number(2 2 type)
read_number(4 2 count)
if(NOT reserved EQUAL 0 OR NOT type EQUAL 1 OR count EQUAL 0)
  message(FATAL_ERROR "${ICON}: not an icon file")
endif()

get_filename_component(icon_name "${ICON}" NAME)
set(rc "// Generated from ${icon_name} by platform/win32/icon_resources.cmake.\n")
string(APPEND rc "LANGUAGE 0, 0\n\n")
set(group 00 00 01 00)
byte_hex(4 c0)
byte_hex(5 c1)
list(APPEND group ${c0} ${c1})

math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  math(EXPR entry "6 + 16 * ${i}")
  math(EXPR bytes_field "${entry} + 8")
  math(EXPR offset_field "${entry} + 12")
  read_number(${bytes_field} 4 image_size)
  read_number(${offset_field} 4 image_offset)
  math(EXPR image_end "${image_offset} + ${image_size}")
  if(image_size EQUAL 0 OR image_end GREATER size)
    message(FATAL_ERROR "${ICON}: image ${i} lies outside the file")
  endif()
  math(EXPR id "${first_id} + ${i}")

  # RT_ICON (3): the image's bytes.
  bytes_at(${image_offset} ${image_size} image)
  raw_block("${image}" block)
  string(APPEND rc "${id} 3\nBEGIN\n${block}END\n\n")

  # The group's entry: width, height, colours, reserved, planes, bits, bytes (12 bytes as in the
  # file), then the image's resource ID in 16 bits.
  bytes_at(${entry} 12 head)
  math(EXPR id_lo "${id} % 256")
  math(EXPR id_hi "${id} / 256")
  foreach(part id_lo id_hi)
    math(EXPR value "${${part}}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${value}" 2 -1 digits)
    string(LENGTH "${digits}" n)
    if(n EQUAL 1)
      set(digits "0${digits}")
    endif()
    set(${part} ${digits})
  endforeach()
  list(APPEND group ${head} ${id_lo} ${id_hi})
endforeach()

# RT_GROUP_ICON (14): the directory.
raw_block("${group}" block)
string(APPEND rc "1 14\nBEGIN\n${block}END\n")

file(WRITE "${OUT}.new" "${rc}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
