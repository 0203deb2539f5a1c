# Builds the probe with the core's flags, which must fail for want of Qt's headers, and with each
# window's, which must succeed.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target qt_fence_probe_core
                RESULT_VARIABLE coreResult OUTPUT_VARIABLE coreOutput ERROR_VARIABLE coreOutput)
if(coreResult EQUAL 0)
  message(FATAL_ERROR "A Qt include compiled with the core's flags:\n${coreOutput}")
endif()
if(NOT coreOutput MATCHES "QtCore/QString")
  message(FATAL_ERROR "The core's probe failed, but not for the Qt include:\n${coreOutput}")
endif()
if(WITH_UI)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target qt_fence_probe_ui
                  RESULT_VARIABLE uiResult OUTPUT_VARIABLE uiOutput ERROR_VARIABLE uiOutput)
  if(NOT uiResult EQUAL 0)
    message(FATAL_ERROR "The same include did not compile with the window's flags:\n${uiOutput}")
  endif()
endif()
if(WITH_GALLERY)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target qt_fence_probe_gallery
                  RESULT_VARIABLE galleryResult OUTPUT_VARIABLE galleryOutput ERROR_VARIABLE galleryOutput)
  if(NOT galleryResult EQUAL 0)
    message(FATAL_ERROR "The same include did not compile with the gallery window's flags:\n${galleryOutput}")
  endif()
endif()
message(STATUS "Qt stays out of the core")
