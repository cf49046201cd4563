# cmake -DNAME= -DPACK= -DVERTEX= -DREADER= -DMAIN_BODY= -DSTAGING= -P make_effect_pack.cmake
# Writes effects/NAME.kvv (VERTEX) and effects/NAME.kvf (READER followed by
# MAIN_BODY) below STAGING and zips that folder into PACK.
file(REMOVE_RECURSE ${STAGING})
file(MAKE_DIRECTORY ${STAGING}/effects)
file(READ ${VERTEX} vertex_text)
file(READ ${READER} reader_text)
file(READ ${MAIN_BODY} main_text)
file(WRITE ${STAGING}/effects/${NAME}.kvv "${vertex_text}")
file(WRITE ${STAGING}/effects/${NAME}.kvf "${reader_text}${main_text}")
get_filename_component(pack_folder ${PACK} DIRECTORY)
file(MAKE_DIRECTORY ${pack_folder})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${PACK} --format=zip effects
  WORKING_DIRECTORY ${STAGING} RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "could not pack ${PACK}")
endif()
