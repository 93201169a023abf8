# Values of the build: the service's hosts and the two signing values. They never stand in the code.
set(QELV_MAIN_HOST "www.qelv.example" CACHE STRING "Main host of the service (host[:port])")
set(QELV_TELECOM_HOST "dx.qelv.example" CACHE STRING "China Telecom mirror host (host[:port])")
set(QELV_NETCOM_HOST "wt.qelv.example" CACHE STRING "China Netcom mirror host (host[:port])")
set(QELV_TIETONG_HOST "tt.qelv.example" CACHE STRING "China Tietong mirror host (host[:port])")
set(QELV_SIGN_CONSTANT "qelv-sign-12" CACHE STRING "Signing constant, exactly 12 bytes")
set(QELV_SCRAMBLE_OFFSETS "3;7;11;2;5;13;17;1;9;4" CACHE STRING "Ten positive integers separated by ';'")
set(QELV_SERVICE_SCHEME "http" CACHE STRING "Scheme of the addresses the client makes itself: http or https")
set_property(CACHE QELV_SERVICE_SCHEME PROPERTY STRINGS http https)

foreach(var QELV_MAIN_HOST QELV_TELECOM_HOST QELV_NETCOM_HOST QELV_TIETONG_HOST)
  if("${${var}}" STREQUAL "")
    message(FATAL_ERROR "${var} must name a host (host or host:port), it is empty")
  endif()
  if("${${var}}" MATCHES "[\"\\\\/ \t\r\n]")
    message(FATAL_ERROR "${var}='${${var}}' must be a bare host with an optional :port")
  endif()
endforeach()

if(NOT QELV_SERVICE_SCHEME MATCHES "^https?$")
  message(FATAL_ERROR "QELV_SERVICE_SCHEME must be http or https, it is '${QELV_SERVICE_SCHEME}'")
endif()

string(LENGTH "${QELV_SIGN_CONSTANT}" _qelv_len)
if(NOT _qelv_len EQUAL 12)
  message(FATAL_ERROR "QELV_SIGN_CONSTANT must be exactly 12 bytes, it has ${_qelv_len}")
endif()
if("${QELV_SIGN_CONSTANT}" MATCHES "[\"\\\\]")
  message(FATAL_ERROR "QELV_SIGN_CONSTANT must not hold a double quote or a backslash")
endif()

list(LENGTH QELV_SCRAMBLE_OFFSETS _qelv_count)
if(NOT _qelv_count EQUAL 10)
  message(FATAL_ERROR "QELV_SCRAMBLE_OFFSETS must hold ten positive integers separated by ';', it holds ${_qelv_count} items: '${QELV_SCRAMBLE_OFFSETS}'")
endif()
set(QELV_SCRAMBLE_OFFSETS_CXX "")
foreach(off IN LISTS QELV_SCRAMBLE_OFFSETS)
  if(NOT off MATCHES "^[0-9]+$" OR off EQUAL 0 OR off GREATER 2147483647)
    message(FATAL_ERROR "QELV_SCRAMBLE_OFFSETS: '${off}' is not a positive integer")
  endif()
  string(APPEND QELV_SCRAMBLE_OFFSETS_CXX "${off}, ")
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/qelv_build_config.h.in
  ${CMAKE_BINARY_DIR}/generated/qelv_build_config.h @ONLY)

# The program's version, for what must be of the same version as the program (the web plugin).
set(QELV_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_CURRENT_LIST_DIR}/qelv_version.h.in ${CMAKE_BINARY_DIR}/generated/qelv_version.h
  @ONLY)
