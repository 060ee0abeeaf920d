# Run as zorv is installed (by `cmake --install` and by cpack): its manual page, with the data
# directory of the prefix it goes into, compressed with no time stamp as Debian keeps pages.
file(READ "${ZORV_PAGE_SOURCE}" page)
string(REPLACE "@ZORV_DATA_DIRECTORY@" "${CMAKE_INSTALL_PREFIX}/${ZORV_DATA_SUBDIRECTORY}" page
    "${page}")
file(WRITE "${ZORV_PAGE_WORK}/zorv.1" "${page}")
execute_process(COMMAND gzip -9nc "${ZORV_PAGE_WORK}/zorv.1"
    OUTPUT_FILE "${ZORV_PAGE_WORK}/zorv.1.gz" COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${ZORV_PAGE_DESTINATION}" TYPE FILE
    FILES "${ZORV_PAGE_WORK}/zorv.1.gz")
